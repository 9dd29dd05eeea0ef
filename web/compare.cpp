// Compare: a data set against a transmitter (read anew, as an upload reads it) or against a
// second data set, in the settings `hartdd diff` compares.
#include "engine/compare.h"

#include "engine/dataset.h"
#include "engine/values.h"
#include "web/api.h"

namespace web {

namespace {

// Both sides of every value compared, side by side, and the differences as `diff --json`
// lists them.
Json CompareJson(engine::Engine& ea, engine::Engine& eb, const std::string& aCalled,
                 const std::string& bCalled, const std::set<std::string>& unread,
                 const std::string& language) {
  std::set<std::string> names = engine::ConfigurationVariables(ea);
  const auto more = engine::ConfigurationVariables(eb);
  names.insert(more.begin(), more.end());
  for (const auto& n : unread) names.erase(n);
  const auto differences = engine::Compare(ea, ea.Values(), eb.Values(), names);
  std::set<std::string> differing;
  for (const auto& d : differences) differing.insert(d.name);
  auto shown = [&](engine::Engine& e, const std::string& name) -> Json {
    auto it = e.Values().find(name);
    if (it == e.Values().end()) return nullptr;
    return engine::ValueText(e, name, it->second, language);
  };
  auto value = [](engine::Engine& e, const std::string& name) -> Json {
    auto it = e.Values().find(name);
    return it == e.Values().end() ? Json(nullptr) : engine::ValueToJson(it->second);
  };
  auto label = [&](const std::string& name) {
    return engine::ItemLabel(ea.Values().count(name) ? ea : eb, name, host::kVariableKind,
                             language);
  };
  Json list = Json::array();
  for (const auto& d : differences) {
    Json j;
    j["name"] = d.name;
    j["label"] = label(d.name);
    j["a"] = value(ea, d.name);
    j["b"] = value(eb, d.name);
    j["aShown"] = shown(ea, d.name);
    j["bShown"] = shown(eb, d.name);
    j["onlyIn"] = d.a && d.b ? Json(nullptr) : Json(d.a ? aCalled : bCalled);
    list.push_back(std::move(j));
  }
  // Side by side in the engine's registration order.
  Json values = Json::array();
  for (const auto& item : ea.Items()) {
    if (item.kind != host::kVariableKind || !names.count(item.name)) continue;
    values.push_back({{"name", item.name},
                      {"label", label(item.name)},
                      {"aShown", shown(ea, item.name)},
                      {"bShown", shown(eb, item.name)},
                      {"differs", differing.count(item.name) != 0}});
  }
  return {{"a", aCalled},
          {"b", bCalled},
          {"compared", names.size()},
          {"same", differences.empty()},
          {"differences", std::move(list)},
          {"values", std::move(values)}};
}

}  // namespace

Api::CompareRequest Api::CheckCompare(const std::string& name, const std::string& body) {
  std::lock_guard<std::mutex> guard(mutex_);
  CompareRequest r;
  r.name = name;
  r.path = DataSetPath(name);
  const Json j =
      ParseBody(body, "{\"device\": ADDR} or {\"dataset\": NAME}, with \"lang\" if wanted");
  if (!j.is_object() || j.contains("device") == j.contains("dataset") ||
      (j.contains("device") && !j["device"].is_string()) ||
      (j.contains("dataset") && !j["dataset"].is_string()) ||
      (j.contains("lang") && !j["lang"].is_string())) {
    throw Refusal(400, "the body is {\"device\": ADDR} or {\"dataset\": NAME}, with \"lang\"");
  }
  r.language = Language({{"lang", j.value("lang", std::string("en"))}});
  if (j.contains("device")) {
    r.device = transmitters_.CheckOffered(j["device"]).Name();
  } else {
    r.other = j["dataset"];
    r.otherPath = DataSetPath(r.other);
  }
  return r;
}

Json Api::RunCompare(const CompareRequest& r, const std::function<void(const Json&)>& progress) {
  // Each data set is read under its lock, as the command line reads it.
  auto a = Load(r.path);
  if (r.device.empty()) {
    auto b = Load(r.otherPath);
    return CompareJson(*a, *b, r.name, r.other, {}, r.language);
  }
  // The transmitter as it is now: read anew, as an upload reads it.
  Transmitters::Held held(transmitters_, r.device, std::chrono::seconds(30));
  held.Reread([&](const engine::TransferProgress& p) {
    progress({{"phase", "read"}, {"done", p.done}, {"total", p.total}, {"variable", p.variable}});
  });
  return CompareJson(*a, held.Engine(), r.name, held.offered().Shown(), held.Unread(), r.language);
}

}  // namespace web
