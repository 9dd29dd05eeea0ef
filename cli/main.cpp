// hartdd: a host for the KTR520 device-description component.
#include <iostream>
#include <string>

#include "engine/engine.h"

namespace {

int Usage(std::ostream& out, int code) {
  out << "usage: hartdd <command> [--library PATH]\n"
         "commands:\n"
         "  info        every device-information answer and where the component was loaded from\n"
         "  register    record the component's classes in the registry file\n"
         "  unregister  remove what register recorded\n";
  return code;
}

int Info(engine::Component& c) {
  auto& info = c.info();
  auto text = [](auto member, host::IKernelInformation& i) {
    std::string s;
    (i.*member)(&s);
    return s;
  };
  using I = host::IKernelInformation;
  std::cout << "loaded from:        " << c.path() << "\n"
            << "ManufacturerName:   " << text(&I::ManufacturerName, info) << "\n"
            << "DeviceName:         " << text(&I::DeviceName, info) << "\n"
            << "DeviceDescription:  " << text(&I::DeviceDescription, info) << "\n"
            << "ServerName:         " << text(&I::ServerName, info) << "\n"
            << "ServerPath:         " << text(&I::ServerPath, info) << "\n"
            << "GetLocalVersion:    \"" << text(&I::GetLocalVersion, info) << "\"\n"
            << "ExternalHelpFile:   \"" << text(&I::ExternalHelpFile, info) << "\"\n";
  for (int id = 1; id <= 12; ++id) {
    std::string s;
    info.StdMenuEntry(id, &s);
    std::cout << "StdMenuEntry(" << id << "):" << std::string(id < 10 ? 5 : 4, ' ') << s << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(std::cerr, 2);
  std::string command = argv[1];
  if (command == "--help" || command == "-h") return Usage(std::cout, 0);
  std::string library = engine::Component::DefaultPath();
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--library" && i + 1 < argc) {
      library = argv[++i];
    } else {
      std::cerr << "hartdd: unknown argument: " << a << "\n";
      return 2;
    }
  }
  try {
    auto c = engine::Component::LoadFile(library);
    if (command == "info") return Info(*c);
    if (command == "register" || command == "unregister") {
      host::HRESULT hr = command == "register" ? c->RegisterServer() : c->UnregisterServer();
      if (host::Failed(hr)) {
        std::cerr << "hartdd: " << c->Describe(nullptr, hr, command) << "\n";
        return 1;
      }
      std::cout << command << "ed " << c->path() << "\n";
      return 0;
    }
    std::cerr << "hartdd: unknown command: " << command << "\n";
    return Usage(std::cerr, 2);
  } catch (const std::exception& e) {
    std::cerr << "hartdd: " << e.what() << "\n";
    return 1;
  }
}
