// hartdd items: the registered items in registration order.
#include <iostream>

#include "cli/common.h"

namespace hartdd {

namespace {

struct ItemsOptions {
  std::string kind;
  bool json = false;
};

int ItemsCommand(const std::string& library, const ItemsOptions& o) {
  Host h = Open(library);
  std::optional<std::int32_t> want;
  if (!o.kind.empty()) want = KindCode(o.kind);
  Json list = Json::array();
  for (const auto& item : h.engine->Items()) {
    if (want && item.kind != *want) continue;
    if (o.json) {
      list.push_back(ItemJson(item));
    } else {
      std::cout << KindName(item.kind) << "\t" << item.name << "\n";
    }
  }
  if (o.json) PrintJson(list);
  return 0;
}

}  // namespace

void AddItemsCommand(Cli& cli) {
  auto o = std::make_shared<ItemsOptions>();
  std::string& library = cli.library();
  auto* items = cli.Add("items", "the registered items in registration order",
                        [o, &library] { return ItemsCommand(library, *o); });
  AddLibrary(items, library);
  items->add_option("--kind", o->kind, "only items of this kind")->check(ItemKinds());
  items->add_flag("--json", o->json, "print a JSON list of {\"name\", \"kind\"}");
}

}  // namespace hartdd
