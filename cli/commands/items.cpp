// hartdd items: the registered items in registration order, with their labels.
#include <iostream>

#include "cli/common.h"
#include "cli/labels.h"
#include "engine/texts.h"
#include "engine/values.h"

namespace hartdd {

namespace {

// Filled from the command line; an empty kind means items of every kind are listed, and an empty
// grep means no text filter is applied.
struct ItemsOptions {
  std::string kind;
  std::string grep;
  std::string language = "en";
  bool json = false;
};

// Walks e.Items() in the order the engine yields them. It skips items of another kind and, with
// --grep, items whose name, label and help all lack the text. It prints one tab-separated
// kind/label line per remaining item, or gathers ItemJson entries into one list that is printed
// after the loop.
int ItemsCommand(const std::string& library, const ItemsOptions& o) {
  Host h = Open(library);
  auto& e = *h.engine;
  std::optional<std::int32_t> want;
  // KindCode runs only when --kind was given, and the ItemKinds() check on that option has already
  // accepted the text.
  if (!o.kind.empty()) want = KindCode(o.kind);
  Json list = Json::array();
  for (const auto& item : e.Items()) {
    if (want && item.kind != *want) continue;
    const engine::ItemTexts texts = engine::TextsOf(e, item.name, item.kind);
    if (!o.grep.empty() && !engine::TextsContain({item.name, texts.label, texts.help}, o.grep)) {
      continue;
    }
    if (o.json) {
      list.push_back(ItemJson(item));
    } else {
      // An empty label is passed on as it is, without localizing, so Called receives an empty
      // label together with the name.
      const std::string label =
          texts.label.empty() ? std::string() : engine::Localize(texts.label, o.language);
      std::cout << KindName(item.kind) << "\t" << Called(label, item.name) << "\n";
    }
  }
  // The JSON list is printed once, after the loop, and also when no item passed the filters
  // ("[]").
  if (o.json) PrintJson(list);
  return 0;
}

}  // namespace

void AddItemsCommand(Cli& cli) {
  // Shared ownership lets the callback lambda and the option bindings refer to the same struct
  // after AddItemsCommand returns.
  auto o = std::make_shared<ItemsOptions>();
  std::string& library = cli.library();
  auto* items = cli.Add("items",
                        "the registered items in registration order: kind, label and, after it, "
                        "the name that set, get, describe and run take",
                        [o, &library] { return ItemsCommand(library, *o); });
  AddLibrary(items, library);
  items->add_option("--kind", o->kind, "only items of this kind")->check(ItemKinds());
  items->add_option("--grep", o->grep,
                    "TEXT: only items whose name, label or help holds TEXT (in any language, "
                    "ignoring case)");
  AddLanguage(items, o->language, "labels");
  items->add_flag("--json", o->json, "print a JSON list of {\"name\", \"kind\"}");
}

}  // namespace hartdd
