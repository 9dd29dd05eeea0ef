/*
 * Formats items for people. Called puts a label before a quieted name, and ForPeople rewrites a
 * variable's JSON description into readable fields. PrintChanges prints edits either as JSON or as
 * one line per change, with localized labels and value texts.
 */
#include "cli/labels.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "cli/common.h"
#include "cli/messages.h"
#include "cli/style.h"
#include "engine/texts.h"
#include "engine/values.h"

namespace hartdd {

std::string Quiet(const std::string& text) { return Styled(Style::Quiet, text); }

std::string Called(const std::string& label, const std::string& name) {
  // An empty label, or one equal to the name, gives the name alone, so no "PV [PV]".
  if (label.empty() || label == name) return name;
  return label + " " + Quiet("[" + name + "]");
}

std::string Called(engine::Engine& engine, const std::string& name, std::int32_t kind,
                   const std::string& language) {
  return Called(engine::ItemLabel(engine, name, kind, language), name);
}

Json ForPeople(engine::Engine& e, const Json& d) {
  // Only variables are rewritten; any other kind comes back unchanged.
  if (d.value("kind", "") != "variable") return d;
  const std::string name = d["name"];
  Json out;
  for (const auto& [key, value] : d.items()) {
    // classNames is no field of its own: its entries become the text of classes, e.g. ["A", "B"]
    // gives "A, B", and none gives "none".
    if (key == "classNames") continue;
    if (key == "classes") {
      std::string names;
      for (const auto& n : d["classNames"])
        names += (names.empty() ? "" : ", ") + n.get<std::string>();
      out[key] = names.empty() ? "none" : names;
    } else if (key == "handling") {
      out[key] = engine::HandlingName(value["read"], value["write"]);
    } else if (key == "type") {
      Json type = value;
      // A numeric code is shown with its name, e.g. 4 as "4 (NAME)"; codeName is then dropped.
      if (type["code"].is_number()) {
        type["code"] = std::to_string(type["code"].get<int>()) + " (" +
                       type["codeName"].get<std::string>() + ")";
      }
      type.erase("codeName");
      out[key] = std::move(type);
    } else {
      out[key] = value;
    }
    // The value goes in right after kind, so it comes early in the output; its text is always
    // asked in English here.
    if (key == "kind") out["value"] = engine::ValueText(e, name, e.GetValue(name), "en");
  }
  return out;
}

void PrintChanges(engine::Engine& e, const std::vector<engine::ValueChange>& changes, bool json,
                  const std::vector<std::string>& messages, const std::string& language) {
  if (json) {
    PrintJson(ChangesJson(changes, messages));
    return;
  }
  // quiet silences only the text form; JSON is printed whatever it says.
  if (Global().quiet) return;
  for (const auto& m : messages) {
    std::cout << Say("message: %s", {engine::Localize(m, language)}) << "\n";
  }
  for (const auto& c : changes) {
    // A name that is no variable has no description, so it is shown by its raw values and without
    // a label.
    if (!engine::IsVariable(e, c.name)) {
      std::cout << c.name << ": " << Shown(c.before) << " → "
                << Styled(Style::Changed, Shown(c.after)) << "\n";
      continue;
    }
    const auto d = e.DescribeVariable(c.name);
    const std::string label = d->label ? engine::Localize(*d->label, language) : "";
    std::cout << Called(label, c.name) << ": "
              << engine::ValueText(e, c.name, *d, c.before, language) << " → "
              << Styled(Style::Changed, engine::ValueText(e, c.name, *d, c.after, language))
              << "\n";
  }
  if (changes.empty()) std::cout << Say("no value changed") << "\n";
}

}  // namespace hartdd
