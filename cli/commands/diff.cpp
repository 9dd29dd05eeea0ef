// hartdd diff: where two data sets, or a data set and the transmitter, differ in configuration.
#include <iostream>

#include "cli/common.h"
#include "cli/labels.h"
#include "cli/messages.h"
#include "cli/read_transmitter.h"
#include "cli/style.h"
#include "engine/compare.h"
#include "engine/texts.h"
#include "engine/values.h"

namespace hartdd {

namespace {

struct DiffOptions {
  std::string first;
  std::string second;
  std::string address;
  int pollingAddress = 0;
  bool all = false;
  bool json = false;
  std::string language = "en";
};

// One side of the comparison: its values in an engine of its own, and what to call it.
struct Side {
  Host host;
  std::string called;
  std::set<std::string> unread;  // variables the transmitter has no command for
};

// Each side gets its own engine from Open, so loading the second set cannot overwrite the first
// set's values.
Side FromFile(const std::string& library, const std::string& file) {
  Side s{Open(library), file, {}};
  engine::LoadDataSet(*s.host.engine, file);
  return s;
}

// Reads the transmitter into memory; the variables it has no command for travel along in `unread`.
Side FromDevice(const std::string& library, const std::string& address,
                const engine::HartLinkOptions& link) {
  ReadTransmitter read = Read(library, address, link);
  return Side{std::move(read.host), address, std::move(read.unread)};
}

std::string Label(engine::Engine& e, const std::string& name, const std::string& language) {
  return engine::ItemLabel(e, name, host::kVariableKind, language);
}

// Builds both sides, chooses the names to compare, diffs the values with side a's engine, and
// prints the result as JSON or as text lines. Returns 0 when nothing differs and 1 otherwise.
int DiffCommand(const std::string& library, const DiffOptions& o) {
  // Exactly one of a second file or a device address is required; both or neither is a usage
  // error.
  if (o.second.empty() == o.address.empty()) {
    throw UsageError("diff: compare FILE with a second data set or with --device ADDR");
  }
  Side a = FromFile(library, o.first);
  Side b = o.second.empty() ? FromDevice(library, o.address, LinkOptions(o.pollingAddress))
                            : FromFile(library, o.second);
  auto& ea = *a.host.engine;
  auto& eb = *b.host.engine;

  // With --all, the names are every variable of side a only. Otherwise they are the union of both
  // sides' configuration variables.
  std::set<std::string> names;
  if (o.all) {
    for (const auto& n : engine::VariableNames(ea)) names.insert(n);
  } else {
    names = engine::ConfigurationVariables(ea);
    const auto more = engine::ConfigurationVariables(eb);
    names.insert(more.begin(), more.end());
  }
  // Only the device side has unread names. Dropping them keeps variables the transmitter cannot
  // report from showing up as differences.
  for (const auto& n : b.unread) names.erase(n);
  // Every difference has at least one of a and b set. A missing one means the value exists on the
  // other side only.
  const auto differences = engine::Compare(ea, ea.Values(), eb.Values(), names);

  // An absent side is shown as an empty string.
  auto shown = [&](engine::Engine& e, const std::string& name,
                   const std::optional<host::Variant>& v) {
    return v ? engine::ValueText(e, name, *v, o.language) : std::string();
  };
  if (o.json) {
    Json list = Json::array();
    for (const auto& d : differences) {
      Json j;
      j["name"] = d.name;
      // The label is looked up in the engine of a side that holds the value, preferring side a.
      j["label"] = Label(d.a ? ea : eb, d.name, o.language);
      j["a"] = d.a ? engine::ValueToJson(*d.a) : Json(nullptr);
      j["b"] = d.b ? engine::ValueToJson(*d.b) : Json(nullptr);
      j["aShown"] = d.a ? Json(shown(ea, d.name, d.a)) : Json(nullptr);
      j["bShown"] = d.b ? Json(shown(eb, d.name, d.b)) : Json(nullptr);
      // onlyIn is null when both sides have the value; otherwise it names the side that has it.
      j["onlyIn"] = d.a && d.b ? Json(nullptr) : Json(d.a ? a.called : b.called);
      list.push_back(std::move(j));
    }
    PrintJson({{"a", a.called},
               {"b", b.called},
               {"compared", names.size()},
               {"same", differences.empty()},
               {"differences", std::move(list)}});
  } else {
    for (const auto& d : differences) {
      std::cout << Called(Label(d.a ? ea : eb, d.name, o.language), d.name) << ": ";
      if (d.a && d.b) {
        std::cout << shown(ea, d.name, d.a) << " → "
                  << Styled(Style::Changed, shown(eb, d.name, d.b)) << "\n";
      } else {
        std::cout << Say("only in %s: %s", {d.a ? a.called : b.called,
                                            d.a ? shown(ea, d.name, d.a) : shown(eb, d.name, d.b)})
                  << "\n";
      }
    }
    // Quiet mode suppresses only the summary; the per-value lines are still printed.
    if (Global().quiet) {
    } else if (differences.empty()) {
      std::cout << Say("same: no difference in %s values compared", {std::to_string(names.size())})
                << "\n";
    } else {
      std::cout << Say("%s of %s values differ (%s → %s)",
                       {std::to_string(differences.size()), std::to_string(names.size()), a.called,
                        b.called})
                << "\n";
    }
  }
  // A comparison that finds differences returns 1, the same status the option help gives for a
  // failed comparison.
  return differences.empty() ? 0 : 1;
}

}  // namespace

void AddDiffCommand(Cli& cli) {
  auto o = std::make_shared<DiffOptions>();
  std::string& library = cli.library();
  auto* diff = cli.Add(
      "diff",
      "compare the configuration of a data set with a second data set, or with what the "
      "transmitter at --device holds (read as an upload reads it, into memory; no file is "
      "written): each value that differs, by label and name, first → second, with texts and "
      "units. Compared are the settings (what a download writes and the menus offer for "
      "editing); measured values, indicators and bookkeeping only with --all. Exit status 0 "
      "when they are the same, 1 when they differ or the comparison failed, 2 for a usage "
      "error",
      [o, &library] { return DiffCommand(library, *o); });
  AddLibrary(diff, library);
  diff->add_option("first", o->first, "the data set file")->required();
  diff->add_option("second", o->second, "the data set file to compare it with");
  AddDeviceAddress(diff, o->address, o->pollingAddress, false);
  diff->add_flag("--all", o->all, "compare every variable, not only the settings");
  AddLanguage(diff, o->language, "labels, texts and messages");
  diff->add_flag("--json", o->json,
                 "print {\"a\", \"b\", \"compared\", \"same\", \"differences\": [{\"name\", "
                 "\"label\", \"a\", \"b\", \"aShown\", \"bShown\", \"onlyIn\"}]}");
}

}  // namespace hartdd
