// hartdd register, hartdd unregister: the component's entries in the registry file.
#include <iostream>

#include "cli/common.h"

namespace hartdd {

namespace {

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

}  // namespace

void AddRegisterCommands(Cli& cli) {
  std::string& library = cli.library();
  auto* reg = cli.Add("register",
                      "record the component's classes and its path in the registry file "
                      "($HARTDD_REGISTRY, else $XDG_DATA_HOME/hartdd/registry)",
                      [&library] { return RegisterCommand(library, true); });
  AddLibrary(reg, library);
  auto* unreg = cli.Add("unregister", "remove what register recorded",
                        [&library] { return RegisterCommand(library, false); });
  AddLibrary(unreg, library);
}

}  // namespace hartdd
