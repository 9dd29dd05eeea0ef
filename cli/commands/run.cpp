// hartdd run: a method on a data set, offline or online.
#include <iostream>

#include "cli/common.h"
#include "cli/device_address.h"
#include "cli/labels.h"
#include "engine/texts.h"
#include "engine/transfer.h"

namespace hartdd {

namespace {

struct RunOptions {
  std::string method;
  std::string file;
  std::string address;
  int pollingAddress = 0;
  bool json = false;
};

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
    Connection connection(address);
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
    PrintChanges(e, changes, false, {});
  }
  if (!error.empty()) {
    std::cerr << "hartdd: " << method << ": " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

void AddRunCommand(Cli& cli) {
  auto o = std::make_shared<RunOptions>();
  std::string& library = cli.library();
  auto* run =
      cli.Add("run",
              "run a method on a data set (offline, or online with --device), showing its messages "
              "and what it changed; the data set is saved afterwards",
              [o, &library] {
                return RunCommand(library, o->method, o->file, o->address,
                                  LinkOptions(o->pollingAddress), o->json);
              });
  AddLibrary(run, library);
  run->add_option("method", o->method, "the method")->required();
  run->add_option("file", o->file, "the data set file")->required();
  AddDeviceAddress(run, o->address, o->pollingAddress, false);
  run->add_flag("--json", o->json,
                "print the messages shown, the values saved and the commands sent");
}

}  // namespace hartdd
