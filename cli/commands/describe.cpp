// hartdd describe: item descriptions computed through the component with the given values.
#include <iostream>

#include "cli/common.h"
#include "cli/labels.h"
#include "engine/texts.h"
#include "engine/values.h"
#include "hart/quoted.h"

namespace hartdd {

namespace {

struct DescribeOptions {
  std::vector<std::string> names;
  bool all = false;
  std::string kind;
  ValueOptions values;
  bool json = false;
  bool trace = false;
  std::string language = "en";
};

// Every multilingual text below `j` (labels, help, enumeration descriptions, units) in
// `language`.
Json Localized(const Json& j, const std::string& language) {
  // Walks the JSON tree recursively: in objects, string values under label, help, description or
  // unit are localized; every other value, including a non-string under those keys, is recursed
  // into; arrays are mapped element by element; scalars come back unchanged.
  if (j.is_object()) {
    Json out = Json::object();
    for (const auto& [key, value] : j.items()) {
      const bool text = key == "label" || key == "help" || key == "description" || key == "unit";
      out[key] = text && value.is_string()
                     ? Json(engine::Localize(value.get<std::string>(), language))
                     : Localized(value, language);
    }
    return out;
  }
  if (j.is_array()) {
    Json out = Json::array();
    for (const auto& v : j) out.push_back(Localized(v, language));
    return out;
  }
  return j;
}

// Applies the given values, picks the items (all of them, optionally of one kind, or each name
// resolved to exactly one item), describes each in turn, and prints either a JSON array or a text
// block per item.
int DescribeCommand(const std::string& library, const DescribeOptions& o) {
  Host h = Open(library);
  auto& e = *h.engine;
  // Values are applied before any item is chosen or described, so each description is computed
  // with them.
  ApplyValues(e, o.values);
  std::optional<std::int32_t> want;
  if (!o.kind.empty()) want = KindCode(o.kind);
  std::vector<engine::ItemInfo> chosen;
  // With --all the positional names are not used; only the kind filter applies.
  if (o.all) {
    for (const auto& item : e.Items()) {
      if (!want || item.kind == *want) chosen.push_back(item);
    }
  } else {
    if (o.names.empty()) throw UsageError("describe: name an item, or give --all");
    for (const auto& name : o.names) {
      std::vector<std::int32_t> kinds;
      for (const auto& item : e.Items()) {
        // Collects every kind under which the name is registered. A name that is both a variable
        // and a menu gives two kinds here, and without --kind this is reported as ambiguous.
        if (item.name == name && (!want || item.kind == *want)) kinds.push_back(item.kind);
      }
      if (kinds.empty()) NoSuchItem(e, name, want);
      if (kinds.size() > 1) {
        std::string list;
        for (auto k : kinds) list += (list.empty() ? "" : ", ") + KindName(k);
        throw UsageError("describe: " + name + " names several items (" + list +
                         "); choose one with --kind");
      }
      chosen.push_back({name, kinds.front()});
    }
  }
  Json out = Json::array();
  for (const auto& item : chosen) {
    // The log is cleared for each item and recording is on only around DescribeItem, so a trace
    // holds just the calls made for that one item.
    auto& rec = e.Recording();
    rec.log.clear();
    rec.on = o.trace;
    Json j = DescribeItem(e, item.name, item.kind);
    rec.on = false;
    if (o.trace) j["trace"] = rec.log;
    if (o.json) {
      out.push_back(std::move(j));
    } else {
      // The heading is printed from the raw JSON, before `kind` and `name` are erased below.
      std::cout << j["kind"].get<std::string>() << " " << item.name << "\n";
      // Only text output is localized. JSON output keeps every language.
      j = ForPeople(e, Localized(j, o.language));
      if (j.contains("value")) {
        // The `value` field is replaced with the engine's current value as text in the chosen
        // language.
        j["value"] = engine::ValueText(e, item.name, e.GetValue(item.name), o.language);
      }
      j.erase("name");
      j.erase("kind");
      std::cout << AsText(j, 2);
    }
  }
  // In JSON mode nothing is printed per item; the whole array is printed once, after the loop.
  if (o.json) PrintJson(out);
  return 0;
}

}  // namespace

void AddDescribeCommand(Cli& cli) {
  auto d = std::make_shared<DescribeOptions>();
  std::string& library = cli.library();
  auto* describe =
      cli.Add("describe", "compute item descriptions through the component with the given values",
              [d, &library] { return DescribeCommand(library, *d); });
  AddLibrary(describe, library);
  describe->add_option("names", d->names, "items to describe, in this order");
  describe->add_flag("--all", d->all, "describe every registered item (of --kind, if given)");
  describe
      ->add_option("--kind", d->kind,
                   "the kind of item the names mean (by default the one item of that name)")
      ->check(ItemKinds());
  describe->add_option("--dataset", d->values.dataset, "take the values from this data set file");
  describe
      ->add_option("--set", d->values.sets,
                   "NAME=VALUE: a value to use, read as `set` reads it; "
                   "may be repeated")
      ->allow_extra_args(false);
  AddOnline(describe, d->values.online);
  AddLanguage(describe, d->language, "labels and texts (not with --json: it has every language)");
  describe->add_flag("--json", d->json, "print a JSON array with one object per item");
  describe->add_flag("--trace", d->trace, "also print the engine operations the component called");
}

}  // namespace hartdd
