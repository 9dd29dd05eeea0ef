/*
 * Reads a transmitter's identity by sending the identity commands over a device link, and judges
 * whether that transmitter fits what the component describes and what the data set records.
 * Replies are gathered in a scratch store, so the engine's values are not written. The identity
 * can also be taken from the data set's values, worded for messages, and written to or read back
 * from JSON with strict member checks. A check keeps two findings apart: a refusal, of which only
 * the first found is kept, and a differing device id or tag, which only marks another transmitter.
 */
#include "engine/identity.h"

#include <array>
#include <functional>
#include <map>

#include "engine/texts.h"

namespace engine {

namespace {

// The device revisions whose commands and variables the component describes.
constexpr std::array<std::int64_t, 1> kDescribedRevisions{2};

// Commands are found by number, not by name, and sent in this order; a failure of command 0 means
// command 13 is never sent.
constexpr std::array<int, 2> kIdentityCommands{0, 13};

// Replies land here; what a request needs is read from the data set.
class Scratch : public ValueAccess {
 public:
  // Both commands share one Scratch, so a request item of command 13 reads a value that command
  // 0's reply already set before it falls back to the data set.
  explicit Scratch(Engine& e) : e_(e) {}
  Variant Get(const std::string& name) override {
    auto it = got.find(name);
    return it == got.end() ? e_.GetValue(name) : it->second;
  }
  // Writes stay in the map and never reach the engine; that is why identifying leaves the data
  // set's values as they are.
  void Set(const std::string& name, const Variant& value) override { got[name] = value; }
  std::map<std::string, Variant> got;

 private:
  Engine& e_;
};

// A missing or non-numeric reply item becomes -1, so it can never match a recorded identity by
// chance.
std::int64_t Number(const Variant& v) { return v.IsNumeric() ? v.AsInt64() : -1; }
std::string Text(const Variant& v) {
  return v.type() == Variant::Type::String ? v.AsString() : std::string();
}

// The enumeration text of a code, "" when the variable's enumeration has no such item.
std::string EnumText(Engine& engine, const std::string& variable, std::int64_t code) {
  const auto d = engine.DescribeVariable(variable);
  const EnumItemObj* item =
      d->typeInfo ? d->typeInfo->FindEnum(static_cast<std::int32_t>(code)) : nullptr;
  if (!item) return {};
  // An item with no English text yields the code itself, so an empty result means only that no
  // item has the code: code 17 with a textless item gives "17".
  std::string text = Localize(item->description, "en");
  return text.empty() ? std::to_string(code) : text;
}

// The identity from the values of command 0's and command 13's reply items.
TransmitterIdentity IdentityFrom(const std::function<Variant(const std::string&)>& value) {
  TransmitterIdentity id;
  id.manufacturerId = Number(value("manufacturer_id"));
  id.deviceType = Number(value("device_type"));
  // The reply item transmitter_revision fills deviceRevision.
  id.deviceRevision = Number(value("transmitter_revision"));
  id.deviceId = Number(value("device_id"));
  id.tag = Text(value("tag"));
  return id;
}

// JSON encoding quotes the tag and escapes its quote signs and control characters: a tag KTR"5 is
// shown as "KTR\"5".
std::string Quoted(const std::string& text) { return nlohmann::json(text).dump(); }

}  // namespace

std::optional<TransmitterIdentity> IdentifyTransmitter(Engine& engine, DeviceLink& device,
                                                       std::string* error) {
  Scratch values(engine);
  for (int number : kIdentityCommands) {
    Ptr<CommandObj> command;
    // Describes every command in turn until one carries the wanted number; the first match wins.
    for (const auto& name : engine.CommandList()) {
      auto c = engine.DescribeCommand(name);
      if (c->number && *c->number == number) {
        command = c;
        break;
      }
    }
    if (!command) {
      if (error) *error = "the component describes no command " + std::to_string(number);
      return std::nullopt;
    }
    const int status = device.Transact(*command, values);
    if (status != 0) {
      if (error) {
        // Only a HART link carries a last-error text; for any other link, or an empty text, the
        // message names the failed command.
        auto* hart = dynamic_cast<HartDeviceLink*>(&device);
        *error =
            "identifying the transmitter: " +
            (hart && !hart->LastError().empty() ? hart->LastError()
                                                : "command " + std::to_string(number) + " failed");
      }
      return std::nullopt;
    }
  }
  // Items that neither reply set fall back to the data set's value through Scratch.Get.
  return IdentityFrom([&](const std::string& name) { return values.Get(name); });
}

TransmitterIdentity IdentityInValues(const Engine& engine) {
  return IdentityFrom([&](const std::string& name) { return engine.GetValue(name); });
}

namespace {

// A code with its enumeration text, as in "17 (Brixmoor)"; the code alone when the variable's
// enumeration has no such item.
Wording Named(Engine& engine, const std::string& variable, std::int64_t code) {
  const auto d = engine.DescribeVariable(variable);
  const EnumItemObj* item =
      d->typeInfo ? d->typeInfo->FindEnum(static_cast<std::int32_t>(code)) : nullptr;
  // Code 17 with a textless item gives "17 (17)"; with no item at all, just "17".
  if (!item) return Literal(std::to_string(code));
  const bool textless = Localize(item->description, "en").empty();
  return Sentence("%s (%s)",
                  {Literal(std::to_string(code)),
                   textless ? Literal(std::to_string(code)) : DeviceText(item->description)});
}

}  // namespace

// Manufacturer and device type get their enumeration text; revision and device id stay plain
// numbers, and the tag is JSON-quoted.
Wording IdentityWording(Engine& engine, const TransmitterIdentity& id) {
  return Sentence(
      "manufacturer %s, device type %s, device revision %s, device id %s, tag %s",
      {Named(engine, "manufacturer_id", id.manufacturerId),
       Named(engine, "device_type", id.deviceType), Literal(std::to_string(id.deviceRevision)),
       Literal(std::to_string(id.deviceId)), Literal(Quoted(id.tag))});
}

std::string DescribeIdentity(Engine& engine, const TransmitterIdentity& id) {
  return English(IdentityWording(engine, id));
}

IdentityCheck CheckIdentity(Engine& engine, const TransmitterIdentity& connected) {
  const WordedIdentityCheck worded = CheckIdentityWorded(engine, connected);
  IdentityCheck check;
  // A finding the worded check left empty stays "" here.
  if (worded.refused) check.refused = English(*worded.refused);
  if (worded.otherTransmitter) check.otherTransmitter = English(*worded.otherTransmitter);
  return check;
}

WordedIdentityCheck CheckIdentityWorded(Engine& engine, const TransmitterIdentity& connected) {
  WordedIdentityCheck check;
  // Without a recorded transmitter, only the component's own enumerations and revisions are
  // checked, and otherTransmitter is never set.
  const auto& recorded = engine.Transmitter();
  auto refuse = [&](const Wording& why) {
    // Only the first refusal is kept, so the order of the checks below (manufacturer, device type,
    // revision) decides which reason is reported.
    if (!check.refused) check.refused = why;
  };
  // Manufacturer and device type: an item of the variable's enumeration, and the one the data
  // set records.
  auto compare = [&](const std::string& what, const std::string& variable, std::int64_t code,
                     std::optional<std::int64_t> wanted) {
    const Wording is = Sentence(what);
    // A code outside the variable's enumeration is refused with every code the component
    // describes: two items build "%s (%s), %s (%s)" with four arguments.
    if (EnumText(engine, variable, code).empty()) {
      Wording codes = Sentence("");
      const auto d = engine.DescribeVariable(variable);
      for (const auto& item :
           d->typeInfo ? d->typeInfo->enumItems : std::vector<Ptr<EnumItemObj>>{}) {
        codes.text += codes.args.empty() ? "%s (%s)" : ", %s (%s)";
        codes.args.push_back(Literal(std::to_string(item->value)));
        codes.args.push_back(DeviceText(item->description));
      }
      refuse(Sentence("the transmitter is of %s %s; this component describes %s %s only",
                      {is, Literal(std::to_string(code)), is, codes}));
    } else if (wanted && *wanted != code) {
      refuse(Sentence("the transmitter is of %s %s; the data set belongs to %s %s",
                      {is, Literal(std::to_string(code)), is, Literal(std::to_string(*wanted))}));
    }
  };
  compare("manufacturer", "manufacturer_id", connected.manufacturerId,
          recorded ? std::optional(recorded->manufacturerId) : std::nullopt);
  compare("device type", "device_type", connected.deviceType,
          recorded ? std::optional(recorded->deviceType) : std::nullopt);
  bool described = false;
  std::string revisions;
  // With the list {2}, a connected revision 3 leaves described false and revisions "2", so the
  // refusal reads "device revision 3; … device revision 2 only".
  for (auto r : kDescribedRevisions) {
    described = described || r == connected.deviceRevision;
    revisions += (revisions.empty() ? "" : ", ") + std::to_string(r);
  }
  if (!described) {
    refuse(Sentence(
        "the transmitter is of device revision %s; this component describes device revision %s "
        "only",
        {Literal(std::to_string(connected.deviceRevision)), Literal(revisions)}));
  }
  // Checked apart from the refusals, so both findings can be set for one transmitter.
  if (recorded && (recorded->deviceId != connected.deviceId || recorded->tag != connected.tag)) {
    check.otherTransmitter = Sentence(
        "the transmitter is device id %s, tag %s; the data set belongs to device id %s, tag %s",
        {Literal(std::to_string(connected.deviceId)), Literal(Quoted(connected.tag)),
         Literal(std::to_string(recorded->deviceId)), Literal(Quoted(recorded->tag))});
  }
  return check;
}

nlohmann::ordered_json IdentityToJson(const TransmitterIdentity& id) {
  // Member order is fixed by ordered_json; the revision is written under "device_revision".
  return {{"manufacturer_id", id.manufacturerId},
          {"device_type", id.deviceType},
          {"device_revision", id.deviceRevision},
          {"device_id", id.deviceId},
          {"tag", id.tag}};
}

std::optional<TransmitterIdentity> IdentityFromJson(const nlohmann::ordered_json& j,
                                                    std::string* why) {
  auto fail = [&](const std::string& w) -> std::optional<TransmitterIdentity> {
    if (why) *why = w;
    return std::nullopt;
  };
  if (!j.is_object()) return fail("not an object");
  TransmitterIdentity id;
  const std::pair<const char*, std::int64_t*> numbers[] = {{"manufacturer_id", &id.manufacturerId},
                                                           {"device_type", &id.deviceType},
                                                           {"device_revision", &id.deviceRevision},
                                                           {"device_id", &id.deviceId}};
  for (const auto& [key, into] : numbers) {
    // Integer numbers pass, but a number such as 5.0 does not, so a device id written as a
    // fraction is refused.
    if (!j.contains(key) || !j[key].is_number_integer()) {
      return fail(std::string(key) + ": missing or not a whole number");
    }
    *into = j[key].get<std::int64_t>();
  }
  if (!j.contains("tag") || !j["tag"].is_string()) return fail("tag: missing or not a text");
  id.tag = j["tag"].get<std::string>();
  // Unknown members are looked for only after all known ones passed, so a missing member is
  // reported before an extra one.
  for (const auto& [key, value] : j.items()) {
    if (key != "tag" && key != "manufacturer_id" && key != "device_type" &&
        key != "device_revision" && key != "device_id") {
      return fail(key + ": unknown member");
    }
  }
  return id;
}

}  // namespace engine
