// hartdd info: every device-information answer of the component, and its icons.
#include <iostream>

#include "cli/common.h"
#include "cli/icons.h"
#include "engine/component_search.h"

namespace hartdd {

// How the library was found (cli/common.cpp).
const engine::FoundComponent& FoundLibrary();

namespace {

struct InfoOptions {
  bool json = false;
  std::string iconFolder;
};

// Loads the component straight from the library path, gathers its information answers, adds how it
// was found, then prints them and optionally writes its icons.
int InfoCommand(const std::string& library, const engine::FoundComponent& found,
                const InfoOptions& o) {
  auto c = engine::Component::LoadFile(library);
  Json info = InfoJson(*c);
  info["foundBy"] = engine::RuleText(found);
  if (o.json) {
    PrintJson(info);
  } else {
    std::cout << "loaded from:        " << c->path() << "\n"
              << "found by:           " << info["foundBy"].get<std::string>() << "\n";
    for (const char* key : {"ManufacturerName", "DeviceName", "DeviceDescription", "ServerName",
                            "ServerPath", "GetLocalVersion", "ExternalHelpFile"}) {
      std::string label = std::string(key) + ":";
      // resize pads labels to 20 characters, so values line up, and cuts a longer label to 20.
      label.resize(20, ' ');
      // dump() prints the JSON form, so strings appear quoted and a missing answer as null.
      std::cout << label << info[key].dump() << "\n";
    }
    for (const char* key : {"ManufacturerIcon", "DeviceIcon"}) {
      std::string label = std::string(key) + ":";
      label.resize(20, ' ');
      const Json& p = info[key];
      // An icon that is null is shown as "(none)"; otherwise its width, height and bits per pixel
      // are shown.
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
    // Only entry "0" of the extended menu answers is printed in text mode.
    std::cout << "ExtMenuEntry(0):    " << info["ExtMenuEntry"]["0"].dump() << "\n"
              << "GetExtMenuDescription(0): " << info["GetExtMenuDescription"]["0"].dump() << "\n";
  }
  if (!o.iconFolder.empty()) {
    for (const auto& path : WriteIcons(*c, o.iconFolder)) {
      (o.json ? std::cerr : std::cout) << "wrote " << path << "\n";
    }
  }
  return 0;
}

}  // namespace

void AddInfoCommand(Cli& cli) {
  auto o = std::make_shared<InfoOptions>();
  std::string& library = cli.library();
  auto* info =
      cli.Add("info",
              "every device-information answer, where the component was loaded from and which rule "
              "found it",
              [o, &library] { return InfoCommand(library, FoundLibrary(), *o); });
  AddLibrary(info, library);
  info->add_flag("--json", o->json, "print every answer as one JSON object");
  info->add_option("--icons", o->iconFolder,
                   "write the manufacturer and device icons into this folder as PNG files");
}

}  // namespace hartdd
