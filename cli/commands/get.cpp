// hartdd get: values of a data set.
#include <iostream>

#include "cli/common.h"
#include "cli/labels.h"
#include "engine/texts.h"
#include "engine/values.h"
#include "hart/quoted.h"

namespace hartdd {

namespace {

struct GetOptions {
  std::string file;
  std::vector<std::string> names;
  bool json = false;
};

int GetCommand(const std::string& library, const GetOptions& o) {
  Host h = Open(library);
  auto& e = *h.engine;
  engine::LoadDataSet(e, o.file);
  for (const auto& name : o.names) {
    if (!engine::IsVariable(e, name)) {
      throw engine::DataSetError(hart::ShownName(name) + ": no variable of this device is named " +
                                 hart::ShownName(name));
    }
  }
  Json out = Json::object();
  for (const auto& name : o.names) {
    const host::Variant v = e.GetValue(name);
    if (o.json) {
      out[name] = engine::ValueToJson(v);
      continue;
    }
    const auto d = e.DescribeVariable(name);
    std::cout << Called(d->label ? engine::Localize(*d->label, "en") : "", name) << ": "
              << engine::ValueText(e, name, *d, v, "en") << "\n";
  }
  if (o.json) PrintJson(out);
  return 0;
}

}  // namespace

void AddGetCommand(Cli& cli) {
  auto o = std::make_shared<GetOptions>();
  std::string& library = cli.library();
  auto* get = cli.Add("get", "print values of a data set",
                      [o, &library] { return GetCommand(library, *o); });
  AddLibrary(get, library);
  get->add_option("file", o->file, "the data set file")->required();
  get->add_option("names", o->names, "variables to print")->required();
  get->add_flag("--json", o->json, "print one JSON object, value by name");
}

}  // namespace hartdd
