#include "web/api.h"

#include <algorithm>
#include <filesystem>

#include "cli/describe.h"
#include "cli/device_address.h"
#include "engine/dataset.h"
#include "engine/edit_check.h"
#include "engine/file_lock.h"
#include "engine/json_limits.h"
#include "engine/texts.h"
#include "engine/transfer.h"
#include "engine/tree.h"
#include "hart/quoted.h"

namespace web {

namespace {

namespace fs = std::filesystem;

constexpr const char* kWriteProtect = "__QZVsingleStorage_write_protect_offline";

// The lock a data set is read and written under, shared with the command line, so that the
// page and hartdd never lose each other's edits; a request waits for it at most 10 s.
class DataSetLock {
 public:
  explicit DataSetLock(const std::string& path) : lock_(Take(path)) {}

 private:
  static engine::FileLock Take(const std::string& path) {
    try {
      return engine::FileLock(path, std::chrono::seconds(10));
    } catch (const engine::FileLockError& e) {
      const std::string name = fs::path(path).filename().string();
      throw Refusal(409, e.inUse ? name + " is in use by another hartdd (waited 10 s)"
                                 : "cannot lock " + name);
    }
  }
  engine::FileLock lock_;
};

std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string Query(const std::multimap<std::string, std::string>& query, const std::string& key,
                  const std::string& fallback) {
  auto it = query.find(key);
  return it == query.end() ? fallback : it->second;
}

bool IsMenu(engine::Engine& e, const std::string& name) {
  const auto& items = e.Items();
  return std::any_of(items.begin(), items.end(), [&](const engine::ItemInfo& i) {
    return i.name == name && i.kind == host::kMenuKind;
  });
}

Json Localized(const Json& text, const std::string& language) {
  return text.is_string() ? Json(engine::Localize(text.get<std::string>(), language)) : text;
}

// Collects the variables a tree shows, each once, in the order shown.
void VariablesOf(const Json& node, std::vector<std::string>& names) {
  if (node["kind"] == "variable") {
    const std::string name = node["name"];
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  if (node.contains("items")) {
    for (const auto& c : node["items"]) VariablesOf(c, names);
  }
}

// Applies one edit as `hartdd set` does: the check against the current description, then the
// write and the post-edit actions. Raises engine::EditRejected.
engine::EditOutcome ApplyEdit(engine::Engine& e, const std::string& name, const Json& value) {
  return engine::OfflineEdit(e, name, value);
}

}  // namespace

std::string Language(const std::multimap<std::string, std::string>& query) {
  const std::string language = Query(query, "lang", "en");
  if (language != "en" && language != "de" && language != "fr" && language != "kt") {
    throw Refusal(400, "lang: " + hart::Quoted(language) + " is not one of en, de, fr, kt");
  }
  return language;
}

Api::Api(std::string folder, const std::string& library, std::vector<std::string> devices)
    : folder_(std::move(folder)), devices_(std::move(devices)) {
  std::error_code ec;
  realFolder_ = fs::canonical(folder_, ec).string();
  if (ec || !fs::is_directory(realFolder_)) {
    throw std::runtime_error("--datasets " + folder_ + ": not a folder");
  }
  component_ = engine::Component::LoadFile(library);
}

std::unique_ptr<engine::Engine> Api::NewEngine() {
  auto e = std::make_unique<engine::Engine>(component_);
  e->Register();
  return e;
}

std::string Api::DataSetPath(const std::string& name, bool mustExist) const {
  const bool plain =
      !name.empty() && name.size() <= 255 && name != "." && name != ".." && name[0] != '.' &&
      name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
      std::none_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
  if (!plain) throw Refusal(400, "a data set is named by a file name in the served folder");
  const fs::path path = fs::path(realFolder_) / name;
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (!mustExist && !fs::exists(fs::symlink_status(path, ec))) return path.string();
  if (!fs::exists(status)) throw Refusal(404, "no data set is named " + name);
  const fs::path real = fs::canonical(path, ec);
  if (ec || real.parent_path() != fs::path(realFolder_) || !fs::is_regular_file(status)) {
    throw Refusal(403, name + " is not a data set file of the served folder");
  }
  return path.string();
}

std::unique_ptr<engine::Engine> Api::Load(const std::string& path) {
  auto e = NewEngine();
  DataSetLock lock(path);
  engine::LoadDataSet(*e, path);
  return e;
}

Json Api::Items(const std::string& kind) {
  std::optional<std::int32_t> want;
  if (!kind.empty()) {
    want = hartdd::KindCode(kind);
    if (!want) throw Refusal(400, "kind: " + hart::Quoted(kind) + " is not a kind of item");
  }
  auto e = NewEngine();
  Json list = Json::array();
  for (const auto& item : e->Items()) {
    if (!want || item.kind == *want) {
      list.push_back(hartdd::ItemJson(item));
    }
  }
  return list;
}

Json Api::DataSets() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(realFolder_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || entry.path().extension() != ".json") continue;
    try {
      DataSetPath(name);
      names.push_back(name);
    } catch (const Refusal&) {
    }
  }
  std::sort(names.begin(), names.end());
  Json sets = Json::array();
  for (const auto& n : names) sets.push_back({{"name", n}});
  Json devices = Json::array();
  for (const auto& d : devices_) devices.push_back({{"address", d}});
  return {{"folder", folder_}, {"datasets", sets}, {"devices", devices}};
}

Json Api::Tree(const std::string& name, const std::string& menu, const std::string& language) {
  auto e = Load(DataSetPath(name));
  const std::string start = menu.empty() ? "root_menu_OFFLINE" : menu;
  if (!IsMenu(*e, start)) throw Refusal(404, "no menu is named " + hart::ShownName(start));
  return hartdd::TreeJson(engine::MenuTree(*e, start, language));
}

Json Api::View(const std::string& name, const std::string& language) {
  auto e = Load(DataSetPath(name));
  Json tree = hartdd::TreeJson(engine::MenuTree(*e, "root_menu_OFFLINE", language));
  std::vector<std::string> names;
  VariablesOf(tree, names);
  const bool writeProtected = engine::IsVariable(*e, kWriteProtect) &&
                              engine::ValueToJson(e->GetValue(kWriteProtect)) == Json(1);
  Json variables = Json::object();
  for (const auto& n : names) {
    Json d = hartdd::DescribeItem(*e, n, host::kVariableKind);
    Json v;
    v["label"] = Localized(d["label"], language);
    v["help"] = Localized(d["help"], language);
    v["unit"] = Localized(d["unit"], language);
    v["writable"] = d["handling"]["write"];
    Json type = d["type"];
    for (auto& item : type["enum"]) {
      item["description"] = Localized(item["description"], language);
      item["help"] = Localized(item["help"], language);
    }
    for (auto& bit : type["bits"]) bit["description"] = Localized(bit["description"], language);
    v["type"] = std::move(type);
    if (!d["handling"]["write"].get<bool>()) {
      v["readOnlyReason"] = writeProtected && n != kWriteProtect
                                ? "write protection: enter the key code under Service functions"
                                : "not writable in this configuration";
    }
    variables[n] = std::move(v);
  }
  return {{"tree", std::move(tree)},
          {"variables", std::move(variables)},
          {"writeProtected", writeProtected}};
}

Json Api::Describe(const std::string& name, const std::string& item) {
  auto e = Load(DataSetPath(name));
  std::vector<std::int32_t> kinds;
  for (const auto& i : e->Items()) {
    if (i.name == item) kinds.push_back(i.kind);
  }
  if (kinds.empty()) throw Refusal(404, "no item is named " + hart::ShownName(item));
  Json out = Json::array();
  for (auto kind : kinds) out.push_back(hartdd::DescribeItem(*e, item, kind));
  return out;
}

Json Api::Set(const std::string& name, const std::string& body) {
  const std::string path = DataSetPath(name);
  Json request;
  try {
    if (engine::NestedBeyond(body)) throw std::invalid_argument("nested too deep");
    request = Json::parse(body);
  } catch (const std::exception&) {
    throw Refusal(400, "the body is not JSON: {\"values\": {NAME: VALUE, ...}}");
  }
  if (!request.is_object() || !request.contains("values") || !request["values"].is_object() ||
      request["values"].empty() || request.size() != 1) {
    throw Refusal(400, "the body is {\"values\": {NAME: VALUE, ...}} with at least one value");
  }
  auto e = NewEngine();
  DataSetLock lock(path);
  const std::string loaded = engine::LoadDataSet(*e, path);
  const auto before = e->Values();
  std::vector<std::string> messages;
  for (const auto& [variable, value] : request["values"].items()) {
    if (!engine::IsVariable(*e, variable)) {
      throw Refusal(422, hart::ShownName(variable) + ": no variable of this device is named " +
                             hart::ShownName(variable));
    }
    try {
      const auto outcome = ApplyEdit(*e, variable, value);
      messages.insert(messages.end(), outcome.run.messages.begin(), outcome.run.messages.end());
    } catch (const engine::EditRejected& x) {
      throw Refusal(422, x.what());
    } catch (const engine::DataSetError& x) {
      throw Refusal(422, x.what());
    }
  }
  engine::SaveDataSet(*e, path, loaded);
  return hartdd::ChangesJson(engine::Changes(*e, before, e->Values()), messages);
}

std::string Api::Shown(const std::string& what) const {
  // Messages name a file by its place in the served folder only.
  std::string shown = what;
  for (std::size_t at; (at = shown.find(realFolder_ + "/")) != std::string::npos;) {
    shown.erase(at, realFolder_.size() + 1);
  }
  return shown;
}

Api::TransferRequest Api::CheckTransfer(const std::string& name, const std::string& body,
                                        bool upload) {
  std::lock_guard<std::mutex> guard(mutex_);
  TransferRequest r;
  r.name = name;
  r.upload = upload;
  r.path = DataSetPath(name, !upload);
  if (upload && !fs::exists(r.path) && fs::path(name).extension() != ".json") {
    throw Refusal(400, "a new data set's name ends in .json");
  }
  Json request;
  try {
    if (engine::NestedBeyond(body)) throw std::invalid_argument("nested too deep");
    request = Json::parse(body);
  } catch (const std::exception&) {
    throw Refusal(400, "the body is not JSON: {\"device\": ADDR}");
  }
  if (!request.is_object() || !request.contains("device") || !request["device"].is_string()) {
    throw Refusal(400, "the body is {\"device\": ADDR}");
  }
  r.device = request["device"].get<std::string>();
  if (std::find(devices_.begin(), devices_.end(), r.device) == devices_.end()) {
    throw Refusal(400, hart::Quoted(r.device) +
                           " is not a transmitter this server offers (hartdd serve --device)");
  }
  return r;
}

Json Api::RunTransfer(const TransferRequest& r, const std::function<void(const Json&)>& progress) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto e = NewEngine();
  DataSetLock lock(r.path);
  std::string loaded;
  if (!r.upload || fs::exists(r.path)) {
    loaded = engine::LoadDataSet(*e, r.path);
  } else {
    engine::ApplyDefaults(*e);
    e->SetValue("__QZV__OnlineMode", host::Variant(std::int32_t{0}));
  }
  std::shared_ptr<hartdd::Connection> connection;
  const bool simulated = r.device.rfind("sim", 0) == 0;
  if (simulated) {
    auto& kept = simulated_[r.device];
    if (!kept) kept = std::make_shared<hartdd::Connection>(r.device);
    connection = kept;
  } else {
    connection = std::make_shared<hartdd::Connection>(r.device);
  }
  engine::TransferSummary s;
  {
    engine::Transfer transfer(*e, connection->frames(), engine::HartLinkOptions{});
    auto report = [&](const engine::TransferProgress& p) {
      progress(
          {{"phase", p.phase}, {"done", p.done}, {"total", p.total}, {"variable", p.variable}});
    };
    s = r.upload ? transfer.Upload(report) : transfer.Download(report);
  }
  connection->Keep();
  if (s.ok) engine::SaveDataSet(*e, r.path, loaded);
  return hartdd::TransferSummaryJson(s);
}

Answer Api::Handle(const std::string& method, const std::string& path,
                   const std::multimap<std::string, std::string>& query, const std::string& body) {
  std::lock_guard<std::mutex> guard(mutex_);
  try {
    const auto parts = Split(path);  // "/datasets/a.json/tree" -> "", "datasets", ...
    const std::size_t n = parts.size();
    auto expect = [&](const char* want) {
      if (method != want) throw Refusal(405, method + " is not allowed here (use " + want + ")");
    };
    if (n < 2 || !parts[0].empty()) throw Refusal(404, "no such API path");
    if (n == 2 && parts[1] == "items") {
      expect("GET");
      return {200, Items(Query(query, "kind", ""))};
    }
    if (n == 2 && parts[1] == "datasets") {
      expect("GET");
      return {200, DataSets()};
    }
    if (n >= 4 && parts[1] == "datasets") {
      const std::string& name = parts[2];
      if (n == 4 && parts[3] == "tree") {
        expect("GET");
        return {200, Tree(name, Query(query, "menu", ""), Language(query))};
      }
      if (n == 4 && parts[3] == "view") {
        expect("GET");
        return {200, View(name, Language(query))};
      }
      if (n == 5 && parts[3] == "describe") {
        expect("GET");
        return {200, Describe(name, parts[4])};
      }
      if (n == 4 && parts[3] == "set") {
        expect("POST");
        return {200, Set(name, body)};
      }
    }
    throw Refusal(404, "no such API path");
  } catch (const Refusal& r) {
    return {r.status, {{"error", r.what()}}};
  } catch (const engine::DataSetError& x) {
    return {422, {{"error", Shown(x.what())}}};
  } catch (const std::exception& x) {
    return {500, {{"error", x.what()}}};
  }
}

}  // namespace web
