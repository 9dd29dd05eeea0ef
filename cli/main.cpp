// hartdd: a host for the KTR520 device-description component on top of the reference engine.
// It owns the command line, the output and the files; everything else is the engine's.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/describe.h"
#include "cli/device_address.h"
#include "cli/icons.h"
#include "engine/dataset.h"
#include "engine/edit_check.h"
#include "engine/engine.h"
#include "engine/texts.h"
#include "engine/transfer.h"
#include "engine/tree.h"
#include "link/hart_ip.h"

namespace {

using hartdd::Json;

// A command-line mistake that CLI11 cannot see (an unknown item, a kind that does not fit).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr const char* kOnlineMode = "__QZV__OnlineMode";

struct Host {
  std::shared_ptr<engine::Component> component;
  std::unique_ptr<engine::Engine> engine;
};

Host Open(const std::string& library, bool registerItems = true) {
  Host h;
  h.component = engine::Component::LoadFile(library);
  h.engine = std::make_unique<engine::Engine>(h.component);
  if (registerItems) h.engine->Register();
  return h;
}

std::string Shown(const host::Variant& v) {
  return v.IsEmpty() ? std::string("(no value)") : engine::ValueToJson(v).dump();
}

void PrintJson(const Json& j) { std::cout << j.dump(2) << "\n"; }

// ---------------------------------------------------------------- register, info, items

int RegisterCommand(const std::string& library, bool doRegister) {
  auto c = engine::Component::LoadFile(library);
  const std::string what = doRegister ? "register" : "unregister";
  const host::HRESULT hr = doRegister ? c->RegisterServer() : c->UnregisterServer();
  if (host::Failed(hr)) {
    // The library's objects offer the details of the failure (the registry's error).
    std::cerr << "hartdd: " << c->Describe(&c->info(), hr, what) << "\n";
    return 1;
  }
  std::cout << what << "ed " << c->path() << "\n";
  return 0;
}

int InfoCommand(const std::string& library, bool json, const std::string& iconFolder) {
  auto c = engine::Component::LoadFile(library);
  const Json info = hartdd::InfoJson(*c);
  if (json) {
    PrintJson(info);
  } else {
    std::cout << "loaded from:        " << c->path() << "\n";
    for (const char* key : {"ManufacturerName", "DeviceName", "DeviceDescription", "ServerName",
                            "ServerPath", "GetLocalVersion", "ExternalHelpFile"}) {
      std::string label = std::string(key) + ":";
      label.resize(20, ' ');
      std::cout << label << info[key].dump() << "\n";
    }
    for (const char* key : {"ManufacturerIcon", "DeviceIcon"}) {
      std::string label = std::string(key) + ":";
      label.resize(20, ' ');
      const Json& p = info[key];
      std::cout << label
                << (p.is_null() ? std::string("(none)")
                                : p["width"].dump() + " x " + p["height"].dump() + ", " +
                                      p["bitsPerPixel"].dump() + " bits per pixel")
                << "\n";
    }
    for (const auto& [id, name] : info["StdMenuEntry"].items()) {
      std::string label = "StdMenuEntry(" + id + "):";
      label.resize(20, ' ');
      std::cout << label << name.dump() << "\n";
    }
    std::cout << "ExtMenuEntry(0):    " << info["ExtMenuEntry"]["0"].dump() << "\n"
              << "GetExtMenuDescription(0): " << info["GetExtMenuDescription"]["0"].dump() << "\n";
  }
  if (!iconFolder.empty()) {
    for (const auto& path : hartdd::WriteIcons(*c, iconFolder)) {
      (json ? std::cerr : std::cout) << "wrote " << path << "\n";
    }
  }
  return 0;
}

int ItemsCommand(const std::string& library, const std::string& kind, bool json) {
  Host h = Open(library);
  std::optional<std::int32_t> want;
  if (!kind.empty()) want = hartdd::KindCode(kind);
  Json list = Json::array();
  for (const auto& item : h.engine->Items()) {
    if (want && item.kind != *want) continue;
    if (json) {
      list.push_back({{"name", item.name}, {"kind", hartdd::KindName(item.kind)}});
    } else {
      std::cout << hartdd::KindName(item.kind) << "\t" << item.name << "\n";
    }
  }
  if (json) PrintJson(list);
  return 0;
}

// ---------------------------------------------------------------- values for a computation

struct ValueOptions {
  std::string dataset;
  std::vector<std::string> sets;
  std::optional<int> online;
};

void ApplyValues(engine::Engine& e, const ValueOptions& v) {
  if (!v.dataset.empty()) engine::LoadDataSet(e, v.dataset);
  if (v.online) e.SetValue(kOnlineMode, host::Variant(static_cast<std::int32_t>(*v.online)));
  for (const auto& text : v.sets) {
    auto [name, value] = engine::SplitAssignment(text);
    e.SetValue(name, engine::ValueForVariable(e, name, engine::ParseValueText(value)));
  }
}

// ---------------------------------------------------------------- describe

struct DescribeOptions {
  std::vector<std::string> names;
  bool all = false;
  std::string kind;
  ValueOptions values;
  bool json = false;
  bool trace = false;
};

int DescribeCommand(const std::string& library, const DescribeOptions& o) {
  Host h = Open(library);
  auto& e = *h.engine;
  ApplyValues(e, o.values);
  std::optional<std::int32_t> want;
  if (!o.kind.empty()) want = hartdd::KindCode(o.kind);
  std::vector<engine::ItemInfo> chosen;
  if (o.all) {
    for (const auto& item : e.Items()) {
      if (!want || item.kind == *want) chosen.push_back(item);
    }
  } else {
    if (o.names.empty()) throw UsageError("describe: name an item, or give --all");
    for (const auto& name : o.names) {
      std::vector<std::int32_t> kinds;
      for (const auto& item : e.Items()) {
        if (item.name == name && (!want || item.kind == *want)) kinds.push_back(item.kind);
      }
      if (kinds.empty()) {
        throw UsageError("describe: no " + (want ? hartdd::KindName(*want) + " " : "item ") +
                         "is named " + name);
      }
      if (kinds.size() > 1) {
        std::string list;
        for (auto k : kinds) list += (list.empty() ? "" : ", ") + hartdd::KindName(k);
        throw UsageError("describe: " + name + " names several items (" + list +
                         "); choose one with --kind");
      }
      chosen.push_back({name, kinds.front()});
    }
  }
  Json out = Json::array();
  for (const auto& item : chosen) {
    auto& rec = e.Recording();
    rec.log.clear();
    rec.on = o.trace;
    Json j = hartdd::DescribeItem(e, item.name, item.kind);
    rec.on = false;
    if (o.trace) j["trace"] = rec.log;
    if (o.json) {
      out.push_back(std::move(j));
    } else {
      std::cout << j["kind"].get<std::string>() << " " << item.name << "\n";
      j.erase("name");
      j.erase("kind");
      std::cout << hartdd::AsText(j, 2);
    }
  }
  if (o.json) PrintJson(out);
  return 0;
}

// ---------------------------------------------------------------- tree

struct TreeOptions {
  std::string menu;
  std::string dataset;
  bool online = false;
  std::string language = "en";
  bool json = false;
};

void PrintTree(const engine::TreeNode& node, const std::string& prefix, bool last, bool root) {
  std::string line = node.label;
  if (node.kind == host::kVariableKind) line += ": " + node.valueText;
  if (node.kind == host::kMethodKind) line += " (method)";
  if (node.readOnly) line += "  (read-only)";
  if (!node.valid) line += "  (not valid)";
  if (node.recursion) line += "  (already open above)";
  if (root) {
    std::cout << line << "  [" << node.name << "]\n";
  } else {
    std::cout << prefix << (last ? "└─ " : "├─ ") << line << "\n";
  }
  const std::string inner = root ? "" : prefix + (last ? "   " : "│  ");
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    PrintTree(node.children[i], inner, i + 1 == node.children.size(), false);
  }
}

int TreeCommand(const std::string& library, const TreeOptions& o) {
  Host h = Open(library);
  auto& e = *h.engine;
  ValueOptions values;
  values.dataset = o.dataset;
  if (o.online) values.online = 1;
  ApplyValues(e, values);
  const std::string menu =
      !o.menu.empty() ? o.menu : (o.online ? "root_menu_ONLINE" : "root_menu_OFFLINE");
  bool isMenu = false;
  for (const auto& item : e.Items()) {
    isMenu = isMenu || (item.name == menu && item.kind == host::kMenuKind);
  }
  if (!isMenu) throw UsageError("tree: no menu is named " + menu);
  const engine::TreeNode tree = engine::MenuTree(e, menu, o.language);
  if (o.json) {
    PrintJson(hartdd::TreeJson(tree));
  } else {
    PrintTree(tree, "", true, true);
  }
  return 0;
}

// ---------------------------------------------------------------- data sets

bool SameValues(const std::map<std::string, host::Variant>& a,
                const std::map<std::string, host::Variant>& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [name, v] : a) {
    auto it = b.find(name);
    if (it == b.end() || !engine::SameValue(v, it->second)) return false;
  }
  return true;
}

void PrintChanges(const std::vector<engine::ValueChange>& changes, bool json,
                  const std::vector<std::string>& messages) {
  if (json) {
    Json changed = Json::object();
    for (const auto& c : changes) {
      changed[c.name] = {engine::ValueToJson(c.before), engine::ValueToJson(c.after)};
    }
    Json out;
    out["changed"] = std::move(changed);
    if (!messages.empty()) out["messages"] = messages;
    PrintJson(out);
    return;
  }
  for (const auto& m : messages) std::cout << "message: " << engine::Localize(m, "en") << "\n";
  for (const auto& c : changes) {
    std::cout << c.name << ": " << Shown(c.before) << " → " << Shown(c.after) << "\n";
  }
  if (changes.empty()) std::cout << "no value changed\n";
}

int GetCommand(const std::string& library, const std::string& file,
               const std::vector<std::string>& names, bool json) {
  Host h = Open(library);
  auto& e = *h.engine;
  engine::LoadDataSet(e, file);
  for (const auto& name : names) {
    if (!engine::IsVariable(e, name)) {
      throw engine::DataSetError(name + ": no variable of this device is named " + name);
    }
  }
  Json out = Json::object();
  for (const auto& name : names) {
    const host::Variant v = e.GetValue(name);
    if (json) {
      out[name] = engine::ValueToJson(v);
      continue;
    }
    std::string line = name + " = " + Shown(v);
    if (!v.IsEmpty()) {
      const std::string shown = engine::DisplayValue(*e.DescribeVariable(name), v, "en");
      const Json raw = engine::ValueToJson(v);
      if (shown != Shown(v) && !(raw.is_string() && shown == raw.get<std::string>())) {
        line += "  (" + shown + ")";
      }
    }
    std::cout << line << "\n";
  }
  if (json) PrintJson(out);
  return 0;
}

int PutCommand(const std::string& library, const std::string& file,
               const std::vector<std::string>& assignments, bool json) {
  Host h = Open(library);
  auto& e = *h.engine;
  engine::LoadDataSet(e, file);
  const auto before = e.Values();
  for (const auto& text : assignments) {
    auto [name, value] = engine::SplitAssignment(text);
    e.SetValue(name, engine::ValueForVariable(e, name, engine::ParseValueText(value)));
  }
  engine::SaveDataSet(e, file);
  PrintChanges(engine::Changes(e, before, e.Values()), json, {});
  return 0;
}

int SetCommand(const std::string& library, const std::string& file,
               const std::vector<std::string>& assignments, const std::string& address,
               const engine::HartLinkOptions& link, bool json) {
  Host h = Open(library);
  auto& e = *h.engine;
  engine::LoadDataSet(e, file);
  const auto before = e.Values();
  std::vector<std::string> messages;
  std::string error;
  if (address.empty()) {
    for (const auto& text : assignments) {
      auto [name, value] = engine::SplitAssignment(text);
      const auto outcome = engine::OfflineEdit(e, name, engine::ParseValueText(value));
      messages.insert(messages.end(), outcome.run.messages.begin(), outcome.run.messages.end());
    }
  } else {
    // Online each value goes to the device at once: what the device took is kept, also when
    // a later value is refused.
    hartdd::Connection connection(address);
    std::string refused;
    {
      engine::Transfer transfer(e, connection.frames(), link);
      for (const auto& text : assignments) {
        try {
          auto [name, value] = engine::SplitAssignment(text);
          const auto outcome = transfer.Edit(name, engine::ParseValueText(value), &error);
          messages.insert(messages.end(), outcome.run.messages.begin(), outcome.run.messages.end());
        } catch (const std::exception& x) {
          refused = x.what();
          break;
        }
        if (!error.empty()) break;
      }
    }
    connection.Keep();
    if (!refused.empty()) {
      if (!SameValues(before, e.Values())) {
        engine::SaveDataSet(e, file);
        PrintChanges(engine::Changes(e, before, e.Values()), json, messages);
      }
      throw std::runtime_error(refused);
    }
  }
  engine::SaveDataSet(e, file);
  PrintChanges(engine::Changes(e, before, e.Values()), json, messages);
  if (!error.empty()) {
    std::cerr << "hartdd: reading back: " << error << "\n";
    return 1;
  }
  return 0;
}

int NewCommand(const std::string& library, const std::string& file, bool force) {
  if (!force && std::filesystem::exists(file)) {
    throw engine::DataSetError(file + ": exists already (give --force to replace it)");
  }
  Host h = Open(library);
  const auto summary = engine::LoadFactoryConfiguration(*h.engine, hartdd::FactoryTransmitter());
  if (!summary.ok) {
    throw std::runtime_error("the factory configuration could not be read: " +
                             (summary.error.empty() ? summary.abortMessage : summary.error));
  }
  engine::SaveDataSet(*h.engine, file);
  std::size_t count = 0;
  for (const auto& [name, value] : h.engine->Values()) count += engine::IsVariable(*h.engine, name);
  std::cout << "wrote " << file << ": the factory configuration of the KTR520, " << count
            << " values, offline\n";
  return 0;
}

// ---------------------------------------------------------------- transfers

// A progress bar on a terminal, a line at each quarter otherwise (both on stderr).
engine::ProgressFunction Progress() {
  const bool terminal = ::isatty(2) != 0;
  return [terminal, lastQuarter = 0](const engine::TransferProgress& p) mutable {
    if (p.total == 0) return;
    if (terminal) {
      const std::size_t width = 30, filled = width * p.done / p.total;
      std::string name = p.variable.substr(0, 32);
      name.resize(32, ' ');
      std::fprintf(stderr, "\r%s [%s%s] %3zu/%zu %s", p.phase.c_str(),
                   std::string(filled, '#').c_str(), std::string(width - filled, '.').c_str(),
                   p.done, p.total, name.c_str());
      if (p.done == p.total) std::fprintf(stderr, "\n");
      std::fflush(stderr);
      return;
    }
    const int quarter = static_cast<int>(4 * p.done / p.total);
    if (quarter > lastQuarter) {
      lastQuarter = quarter;
      std::fprintf(stderr, "%s: %zu/%zu variables\n", p.phase.c_str(), p.done, p.total);
    }
  };
}

int TransferCommand(const std::string& library, const std::string& file, const std::string& address,
                    const engine::HartLinkOptions& link, bool upload, bool json) {
  Host h = Open(library);
  auto& e = *h.engine;
  if (!upload || std::filesystem::exists(file)) {
    engine::LoadDataSet(e, file);
  } else {
    engine::ApplyDefaults(e);
    e.SetValue(kOnlineMode, host::Variant(std::int32_t{0}));
  }
  hartdd::Connection connection(address);
  engine::TransferSummary s;
  {
    engine::Transfer transfer(e, connection.frames(), link);
    s = upload ? transfer.Upload(json ? engine::ProgressFunction{} : Progress())
               : transfer.Download(json ? engine::ProgressFunction{} : Progress());
  }
  connection.Keep();
  if (s.ok) engine::SaveDataSet(e, file);
  const std::string what = upload ? "upload" : "download";
  if (json) {
    Json j;
    j["ok"] = s.ok;
    j["abortCode"] = s.abortCode;
    j["abortMessage"] = s.abortMessage;
    j["error"] = s.error;
    j["restored"] = s.restored;
    j["variables"] = s.variables;
    j["notCarried"] = s.notCarried;
    j["commands"] = s.commands;
    j["bytesSent"] = s.bytesSent;
    j["bytesReceived"] = s.bytesReceived;
    j["milliseconds"] = s.time.count();
    j["messages"] = s.messages;
    PrintJson(j);
  } else {
    for (const auto& m : s.messages) std::cout << "message: " << engine::Localize(m, "en") << "\n";
    std::cout << what << (s.ok ? " done" : " stopped") << ": " << s.variables << " variables";
    if (!s.notCarried.empty()) std::cout << " (" << s.notCarried.size() << " kept by the data set)";
    std::printf(", %zu commands, %zu bytes sent, %zu received, %.2f s\n", s.commands, s.bytesSent,
                s.bytesReceived, static_cast<double>(s.time.count()) / 1000.0);
    std::fflush(stdout);
  }
  if (s.ok) return 0;
  std::string why = s.abortCode != 0
                        ? s.abortMessage + " (process code " + std::to_string(s.abortCode) + ")"
                        : s.error;
  if (s.restored) why += "; the transmitter was put back as it was";
  std::cerr << "hartdd: " << what << " stopped: " << why << "; " << file << " is unchanged\n";
  return 1;
}

int RunCommand(const std::string& library, const std::string& method, const std::string& file,
               const std::string& address, const engine::HartLinkOptions& link, bool json) {
  Host h = Open(library);
  auto& e = *h.engine;
  bool isMethod = false;
  for (const auto& item : e.Items()) {
    isMethod = isMethod || (item.name == method && item.kind == host::kMethodKind);
  }
  if (!isMethod) throw UsageError("run: no method is named " + method);
  engine::LoadDataSet(e, file);
  const auto before = e.Values();
  engine::RunRecord run;
  std::string error;
  if (address.empty()) {
    run = e.RunMethod(method);
  } else {
    hartdd::Connection connection(address);
    {
      engine::Transfer transfer(e, connection.frames(), link);
      run = transfer.RunOnline(method, &error);
    }
    connection.Keep();
  }
  engine::SaveDataSet(e, file);
  const auto changes = engine::Changes(e, before, e.Values());
  if (json) {
    Json j;
    j["messages"] = run.messages;
    Json saved = Json::object();
    for (const auto& [name, value] : run.saved) saved[name] = engine::ValueToJson(value);
    j["saved"] = std::move(saved);
    j["commands"] = run.commands;
    Json changed = Json::object();
    for (const auto& c : changes) {
      changed[c.name] = {engine::ValueToJson(c.before), engine::ValueToJson(c.after)};
    }
    j["changed"] = std::move(changed);
    j["error"] = error;
    PrintJson(j);
  } else {
    std::cout << "ran " << method << (address.empty() ? " offline" : " on " + address) << "\n";
    for (const auto& m : run.messages)
      std::cout << "message: " << engine::Localize(m, "en") << "\n";
    if (!run.commands.empty()) {
      std::cout << "commands sent:";
      for (int c : run.commands) std::cout << " " << c;
      std::cout << "\n";
    }
    for (const auto& c : changes) {
      std::cout << c.name << ": " << Shown(c.before) << " → " << Shown(c.after) << "\n";
    }
    if (changes.empty()) std::cout << "no value changed\n";
  }
  if (!error.empty()) {
    std::cerr << "hartdd: " << method << ": " << error << "\n";
    return 1;
  }
  return 0;
}

int DeviceCommand(const std::string& listen, const std::string& stateFile) {
  const auto [host, port] = hartdd::HostAndPort(listen);
  auto transmitter = std::make_shared<device::Ktr520>();
  if (!stateFile.empty() && std::filesystem::exists(stateFile)) transmitter->Load(stateFile);
  // A client or a reader of the output that goes away must not end the server.
  ::signal(SIGPIPE, SIG_IGN);
  // The server's threads inherit the blocked signals; this thread waits for them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  hartlink::HartIpServerOptions options;
  options.bindAddress = host;
  options.port = port;
  hartlink::HartIpServer server(transmitter, options);
  std::cout << "listening on " << host << ":" << server.Port() << std::endl;
  int signal = 0;
  sigwait(&stop, &signal);
  server.Stop();
  if (!stateFile.empty()) transmitter->Save(stateFile);
  std::cout << "stopped" << (stateFile.empty() ? "" : ", state saved to " + stateFile) << std::endl;
  return 0;
}

// ---------------------------------------------------------------- the command line

void AddLibrary(CLI::App* app, std::string& library) {
  app->add_option("--library", library,
                  "component library to load (default: the one built with hartdd, or "
                  "$HARTDD_COMPONENT)");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "hartdd: a host for the KTR520 device-description component (QZVQMV_H11ca0102): "
      "registration, device information, item descriptions, menu trees, offline data sets, "
      "upload and download, methods, and the simulated transmitter.",
      "hartdd"};
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "show the help of every subcommand");
  std::string library = engine::Component::DefaultPath();
  const auto kinds =
      CLI::IsMember({"variable", "command", "menu", "method", "relation", "array", "collection"});

  auto* reg = app.add_subcommand("register",
                                 "record the component's classes and its path in the registry file "
                                 "($HARTDD_REGISTRY, else $XDG_DATA_HOME/hartdd/registry)");
  AddLibrary(reg, library);
  auto* unreg = app.add_subcommand("unregister", "remove what register recorded");
  AddLibrary(unreg, library);

  bool infoJson = false;
  std::string iconFolder;
  auto* info = app.add_subcommand(
      "info", "every device-information answer and where the component was loaded from");
  AddLibrary(info, library);
  info->add_flag("--json", infoJson, "print every answer as one JSON object");
  info->add_option("--icons", iconFolder,
                   "write the manufacturer and device icons into this folder as PNG files");

  std::string itemsKind;
  bool itemsJson = false;
  auto* items = app.add_subcommand("items", "the registered items in registration order");
  AddLibrary(items, library);
  items->add_option("--kind", itemsKind, "only items of this kind")->check(kinds);
  items->add_flag("--json", itemsJson, "print a JSON list of {\"name\", \"kind\"}");

  DescribeOptions d;
  auto* describe = app.add_subcommand(
      "describe", "compute item descriptions through the component with the given values");
  AddLibrary(describe, library);
  describe->add_option("names", d.names, "items to describe, in this order");
  describe->add_flag("--all", d.all, "describe every registered item (of --kind, if given)");
  describe
      ->add_option("--kind", d.kind,
                   "the kind of item the names mean (by default the one item of that name)")
      ->check(kinds);
  describe->add_option("--dataset", d.values.dataset, "take the values from this data set file");
  describe
      ->add_option("--set", d.values.sets,
                   "NAME=VALUE: a value to use (a number, or a text in double quotes); "
                   "may be repeated")
      ->allow_extra_args(false);
  describe->add_option("--online", d.values.online, "the online mode __QZV__OnlineMode: 0, 1 or 2")
      ->check(CLI::Range(0, 2));
  describe->add_flag("--json", d.json, "print a JSON array with one object per item");
  describe->add_flag("--trace", d.trace, "also print the engine operations the component called");

  TreeOptions t;
  auto* tree = app.add_subcommand(
      "tree", "the menu tree as the engine shows it, with values, units and read-only marks");
  AddLibrary(tree, library);
  tree->add_option("menu", t.menu,
                   "menu to start from (default root_menu_OFFLINE, root_menu_ONLINE with "
                   "--online)");
  tree->add_option("--dataset", t.dataset, "take the values from this data set file");
  tree->add_flag("--online", t.online, "show the tree as online (__QZV__OnlineMode = 1)");
  tree->add_option("--lang", t.language, "language of the labels: en, de, fr or kt (default en)")
      ->check(CLI::IsMember({"en", "de", "fr", "kt"}));
  tree->add_flag("--json", t.json, "print the tree as one JSON object");

  std::string file;
  std::vector<std::string> names;
  std::vector<std::string> assignments;
  bool json = false;

  auto* dataset = app.add_subcommand("dataset", "create and prepare offline data set files");
  dataset->require_subcommand(1);
  bool force = false;
  auto* create = dataset->add_subcommand(
      "new",
      "write a new offline data set holding the transmitter's factory configuration (the "
      "configuration the simulated transmitter starts with, read from it as an upload does)");
  AddLibrary(create, library);
  create->add_option("file", file, "the data set file to write")->required();
  create->add_flag("--force", force, "replace the file if it exists");
  auto* put = dataset->add_subcommand(
      "put",
      "write values as given, with no check against the description and no actions (for "
      "test and training states); each value must be a number or a text in double quotes "
      "and suit the variable's type");
  AddLibrary(put, library);
  put->add_option("file", file, "the data set file")->required();
  put->add_option("assignments", assignments, "NAME=VALUE ...")->required();
  put->add_flag("--json", json, "print {\"changed\": {NAME: [old, new]}}");

  auto* get = app.add_subcommand("get", "print values of a data set");
  AddLibrary(get, library);
  get->add_option("file", file, "the data set file")->required();
  get->add_option("names", names, "variables to print")->required();
  get->add_flag("--json", json, "print one JSON object, value by name");

  auto* set = app.add_subcommand(
      "set",
      "edit a data set offline as the engine does: each value is checked against the "
      "variable's current description (handling, type and size, range, enumeration, packed "
      "ASCII length and characters), then written and the variable's post-edit actions run; "
      "the file is saved atomically and every value that changed is printed, old → new. "
      "A value that does not fit is refused with a one-line error and the file stays as it "
      "was. With --device the edit is made online");
  AddLibrary(set, library);
  set->add_option("file", file, "the data set file")->required();
  set->add_option("assignments", assignments,
                  "NAME=VALUE ...: numbers as they are, texts in double quotes "
                  "(tag='\"TT-101\"'), dates as '\"YYYY-MM-DD\"'")
      ->required();
  set->add_flag("--json", json, "print {\"changed\": {NAME: [old, new], ...}}");
  int pollingAddress = 0;
  auto addPollingAddress = [&](CLI::App* sub) {
    sub->add_option("--polling-address", pollingAddress,
                    "N: the transmitter's polling address, where command 0 looks for it "
                    "(0 to 63, default 0; a download that writes polling_address changes it)")
        ->check(CLI::Range(0, 63));
  };
  std::string setAddress;
  set->add_option("--device", setAddress,
                  "edit online instead: each value, checked against the online description, is "
                  "written to the device at ADDR (sim, sim:STATEFILE or hart-ip://HOST:PORT), "
                  "then the variable and those its refresh relations name are read back");
  addPollingAddress(set);

  std::string address;
  auto addDevice = [&](CLI::App* sub, bool required) {
    auto* o = sub->add_option("--device", address,
                              "ADDR: sim (the simulated transmitter in process), sim:STATEFILE "
                              "(its state kept in STATEFILE between runs) or "
                              "hart-ip://HOST:PORT");
    if (required) o->required();
    addPollingAddress(sub);
  };
  auto* upload = app.add_subcommand(
      "upload",
      "read the device's configuration into a data set: __QZV__init_upload, the variables of "
      "upload_variables with their post-read actions, __QZV__post_upload; the file (created "
      "if missing) is written only when the upload completes");
  AddLibrary(upload, library);
  upload->add_option("file", file, "the data set file")->required();
  addDevice(upload, true);
  upload->add_flag("--json", json, "print the summary as JSON");
  auto* download = app.add_subcommand(
      "download",
      "write a data set into the device: __QZV__init_download, the variables of "
      "download_variables, __QZV__post_download; a hook's process code stops it with its "
      "message");
  AddLibrary(download, library);
  download->add_option("file", file, "the data set file")->required();
  addDevice(download, true);
  download->add_flag("--json", json, "print the summary as JSON");

  std::string method;
  auto* run = app.add_subcommand(
      "run",
      "run a method on a data set (offline, or online with --device), showing its messages "
      "and what it changed; the data set is saved afterwards");
  AddLibrary(run, library);
  run->add_option("method", method, "the method")->required();
  run->add_option("file", file, "the data set file")->required();
  addDevice(run, false);
  run->add_flag("--json", json, "print the messages shown, the values saved and the commands sent");

  std::string listen = "127.0.0.1:5094";
  std::string stateFile;
  auto* device = app.add_subcommand(
      "device",
      "the simulated transmitter as a HART-IP server, until SIGINT or SIGTERM; the first line "
      "printed is \"listening on HOST:PORT\" (port 0 picks a free port)");
  device->add_option("--listen", listen, "HOST:PORT to listen on (default 127.0.0.1:5094)");
  device->add_option("--state", stateFile,
                     "load the transmitter's state from this file (when it exists) and save it "
                     "there on exit");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --help-all
    // One line: what was wrong, and where the usage is.
    std::string what = e.what();
    const std::string first = argc > 1 ? argv[1] : "";
    const bool known =
        !app.get_subcommands([&](const CLI::App* sub) { return sub->get_name() == first; }).empty();
    if (!first.empty() && first[0] != '-' && !known) what = "unknown command: " + first;
    std::replace(what.begin(), what.end(), '\n', ' ');
    std::cerr << "hartdd: " << what << " (hartdd --help shows the usage)\n";
    return 2;
  }

  try {
    if (reg->parsed()) return RegisterCommand(library, true);
    if (unreg->parsed()) return RegisterCommand(library, false);
    if (info->parsed()) return InfoCommand(library, infoJson, iconFolder);
    if (items->parsed()) return ItemsCommand(library, itemsKind, itemsJson);
    if (describe->parsed()) return DescribeCommand(library, d);
    if (tree->parsed()) return TreeCommand(library, t);
    if (put->parsed()) return PutCommand(library, file, assignments, json);
    if (get->parsed()) return GetCommand(library, file, names, json);
    engine::HartLinkOptions link;
    link.pollingAddress = static_cast<std::uint8_t>(pollingAddress);
    if (set->parsed()) return SetCommand(library, file, assignments, setAddress, link, json);
    if (create->parsed()) return NewCommand(library, file, force);
    if (upload->parsed()) return TransferCommand(library, file, address, link, true, json);
    if (download->parsed()) return TransferCommand(library, file, address, link, false, json);
    if (run->parsed()) return RunCommand(library, method, file, address, link, json);
    if (device->parsed()) return DeviceCommand(listen, stateFile);
  } catch (const UsageError& e) {
    std::cerr << "hartdd: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "hartdd: " << e.what() << "\n";
    return 1;
  }
  return 2;
}
