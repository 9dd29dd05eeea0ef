/*
 * Converts engine values to and from JSON according to the component's type descriptions, and
 * reads and writes whole data set files made of them. Saving gathers the component's identity, the
 * transmitter identity and every non-empty value, checks that each value would load back, and
 * writes the file atomically. Loading checks the document and every value before it replaces the
 * engine's values and transmitter, so a rejected file changes nothing. SameValue and Changes
 * compare value maps, treating numbers as doubles.
 */
#include "engine/dataset.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "engine/identity.h"
#include "engine/json_limits.h"
#include "engine/texts.h"
#include "hart/quoted.h"
#include "hart/wire.h"
#include "host/atomic_file.h"
#include "host/file_read.h"

namespace engine {

using Json = nlohmann::ordered_json;

namespace {

// Calls one text getter through a member pointer; its HRESULT is not looked at, so the text is
// whatever the getter left, empty if it wrote nothing.
std::string KernelText(host::IKernelInformation& info,
                       host::HRESULT (host::IKernelInformation::*member)(std::string*)) {
  std::string s;
  (info.*member)(&s);
  return s;
}

// The stored year counts from 1900, so the byte spans the years 1900 to 1900 + 255, the same span
// ParseDate accepts.
std::string DateText(const host::Date& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", 1900 + d.yearSince1900, d.month, d.day);
  return buf;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::optional<host::Date> ParseDate(const std::string& s) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // The fixed length and dash positions, then the digit loop below, reject what %d alone would
  // accept, such as signs, blanks or one-digit fields; exactly three conversions are required.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
  }
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Years the byte cannot hold are refused; February gets its 29th day only in a leap year by the
  // Gregorian rule in IsLeap.
  if (y < 1900 || y > 1900 + 255 || m < 1 || m > 12 || d < 1) return std::nullopt;
  if (d > kDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0)) return std::nullopt;
  return host::Date{static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(m),
                    static_cast<std::uint8_t>(y - 1900)};
}

Wording Kind(const Json& j) {
  if (j.is_null()) return Literal("null");
  if (j.is_boolean()) return Sentence("a boolean");
  if (j.is_number()) return Sentence("a number");
  if (j.is_string()) return Sentence("a text");
  if (j.is_array()) return Sentence("a list");
  return Sentence("an object");
}

// The number a JSON value holds, when it holds one.
std::optional<double> Number(const Json& j) {
  if (j.is_number_integer() || j.is_number_unsigned() || j.is_number_float()) {
    return j.get<double>();
  }
  return std::nullopt;
}

// An integer of the given width in bytes (0: any 32-bit value), signed or not.
std::optional<Variant> IntegerValue(const Json& j, int bytes, bool isSigned, Wording* why) {
  auto n = Number(j);
  if (!n) {
    *why = Sentence("expects a whole number, not %s", {Kind(j)});
    return std::nullopt;
  }
  if (!std::isfinite(*n) || std::trunc(*n) != *n) {
    *why = Sentence("expects a whole number, not %s", {Literal(ShortestText(*n))});
    return std::nullopt;
  }
  // Widths of 1 to 4 bytes get their own range from 2^(8*bytes): 2 bytes gives -32768 to 32767
  // signed and 0 to 65535 unsigned; any other width, 0 included, gets the 32-bit range.
  double lo = isSigned ? -2147483648.0 : 0.0;
  double hi = isSigned ? 2147483647.0 : 4294967295.0;
  if (bytes >= 1 && bytes <= 4) {
    const double span = std::ldexp(1.0, 8 * bytes);
    lo = isSigned ? -span / 2 : 0.0;
    hi = isSigned ? span / 2 - 1 : span - 1;
  }
  if (*n < lo || *n > hi) {
    std::vector<Wording> args{Literal(ShortestText(*n)), Literal(ShortestText(lo)),
                              Literal(ShortestText(hi))};
    if (bytes >= 1 && bytes <= 4) {
      args.insert(args.begin() + 1, Literal(std::to_string(bytes)));
      *why = Sentence(isSigned ? "%s does not fit a signed %s-byte value (%s to %s)"
                               : "%s does not fit an unsigned %s-byte value (%s to %s)",
                      args);
    } else {
      *why = Sentence(isSigned ? "%s does not fit a signed 32-bit value (%s to %s)"
                               : "%s does not fit an unsigned 32-bit value (%s to %s)",
                      args);
    }
    return std::nullopt;
  }
  if (*n >= -2147483648.0 && *n <= 2147483647.0) {
    return Variant(static_cast<std::int32_t>(*n));
  }
  return Variant(*n);  // an unsigned 32-bit value beyond the signed range
}

std::optional<Variant> FloatValue(const Json& j, Wording* why) {
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    // HART's "not a number / not available" pattern, so a value saved from the wire goes back
    // on it as it came
    if (s == "NaN") return Variant(hart::BitsFloat(hart::kNotANumberBits));
    // These strings match what ValueToJson writes for the infinities, so saved values load back.
    if (s == "Infinity") return Variant(std::numeric_limits<float>::infinity());
    if (s == "-Infinity") return Variant(-std::numeric_limits<float>::infinity());
    *why = Sentence("expects a number, not %s", {Kind(j)});
    return std::nullopt;
  }
  auto n = Number(j);
  if (!n) {
    *why = Sentence("expects a number, not %s", {Kind(j)});
    return std::nullopt;
  }
  // Finite doubles beyond the float range, e.g. 1e39, are refused instead of being cast.
  if (std::fabs(*n) > FLT_MAX) {
    *why = Sentence("%s does not fit a 32-bit floating-point value", {Literal(ShortestText(*n))});
    return std::nullopt;
  }
  // -0 is kept as 0: the two are the same value, and an edit to -0 changes nothing.
  return Variant(*n == 0 ? 0.0f : static_cast<float>(*n));
}

std::string Place(const std::string& path, const std::string& where) {
  return path + (where.empty() ? "" : ": " + where);
}

std::string ReadWholeFile(const std::string& path) {
  std::string text, why;
  if (host::ReadRegularFile(path, &text, &why) != host::ReadStatus::kRead) {
    throw DataSetError(path + ": " + why);
  }
  return text;
}

}  // namespace

DeviceIdentity IdentityOf(Component& component) {
  auto& info = component.info();
  return {KernelText(info, &host::IKernelInformation::ManufacturerName),
          KernelText(info, &host::IKernelInformation::DeviceName),
          KernelText(info, &host::IKernelInformation::ServerName)};
}

// ---------------------------------------------------------------- values

Json ValueToJson(const Variant& v) {
  using T = Variant::Type;
  switch (v.type()) {
    case T::Empty:
      return nullptr;
    case T::Bool:
      // True is written as -1 and false as 0.
      return v.AsBool() ? -1 : 0;
    case T::Byte:
    case T::Int16:
    case T::Int32:
      // Integer types pass through AsDouble, which holds any 32-bit value exactly, and are written
      // as 64-bit JSON integers.
      return static_cast<std::int64_t>(v.AsDouble());
    case T::Float:
    case T::Double: {
      const double d = v.AsDouble() == 0 ? 0.0 : v.AsDouble();  // -0 is written as 0
      // NaN and the infinities become strings because JSON has no literal for them; FloatValue
      // reads them back.
      if (std::isnan(d)) return "NaN";
      if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
      // Below 9e15 every whole double is exact, so it is written without a fraction; e.g.
      // 3000000000.0 from an unsigned value becomes 3000000000.
      if (v.type() == T::Double && std::trunc(d) == d && std::fabs(d) < 9e15) {
        return static_cast<std::int64_t>(d);  // a wide integer kept as a double
      }
      if (v.type() == T::Float) {
        // The shortest text that reads back as the same float, as a double.
        char buf[32];
        // Tries 1 to 9 significant digits, and 9 always reproduces a float, so buf ends holding
        // text that round-trips; e.g. 0.1f stops at one digit, "0.1", so the JSON holds 0.1
        // instead of 0.10000000149011612.
        for (int digits = 1; digits <= 9; ++digits) {
          std::snprintf(buf, sizeof buf, "%.*g", digits, d);
          if (static_cast<float>(std::strtod(buf, nullptr)) == static_cast<float>(d)) break;
        }
        return std::strtod(buf, nullptr);
      }
      return d;
    }
    case T::String:
      return v.AsString();
    case T::Date:
      return DateText(v.AsDate());
  }
  return nullptr;
}

std::optional<Variant> ValueForType(const TypeInfoObj& type, const Json& j, std::string* why) {
  Wording reason;
  // The reason is put into English only when the conversion fails and a string was asked for.
  auto v = ValueForType(type, j, &reason);
  if (!v && why) *why = English(reason);
  return v;
}

std::optional<Variant> ValueForType(const TypeInfoObj& type, const Json& j, Wording* why) {
  Wording ignored;
  // A null `why` is allowed; reasons then go to a local and are dropped.
  if (!why) why = &ignored;
  // A missing size reads as 0, which means no length limit for texts and the 32-bit range for
  // integers.
  const int size = type.size.value_or(0);
  switch (type.typeCode.value_or(-1)) {
    case kFloat:
      return FloatValue(j, why);
    case kSigned:
      return IntegerValue(j, size, true, why);
    case kUnsigned:
    case kEnumerated:
    case kBitEnumerated:
      return IntegerValue(j, size, false, why);
    case kPackedAscii: {
      if (!j.is_string()) {
        *why = Sentence("expects a text, not %s", {Kind(j)});
        return std::nullopt;
      }
      const auto& s = j.get_ref<const std::string&>();
      // The limit counts the bytes of the given text and applies only when the type gives a size.
      if (size > 0 && s.size() > static_cast<std::size_t>(size)) {
        *why = Sentence("%s is longer than %s characters",
                        {Literal(hart::Quoted(s)), Literal(std::to_string(size))});
        return std::nullopt;
      }
      return Variant(s);
    }
    case kDate: {
      if (!j.is_string()) {
        *why = Sentence("expects a date \"YYYY-MM-DD\", not %s", {Kind(j)});
        return std::nullopt;
      }
      auto d = ParseDate(j.get_ref<const std::string&>());
      if (!d) {
        *why = Sentence("%s is not a date \"YYYY-MM-DD\" between 1900-01-01 and 2155-12-31",
                        {Literal(hart::Quoted(j.get_ref<const std::string&>()))});
        return std::nullopt;
      }
      return Variant(*d);
    }
    default:
      // A type the engine does not know: numbers and texts as they are.
      if (j.is_string()) return Variant(j.get<std::string>());
      // Booleans, null, lists and objects reach the error.
      if (auto n = Number(j)) return Variant(*n);
      *why = Sentence("expects a number or a text, not %s", {Kind(j)});
      return std::nullopt;
  }
}

Json ParseValueText(const std::string& text) {
  std::string why;
  const auto j = ParseLimitedJson(text, &why);
  // A command-line value must parse as a JSON number or string, so 2.5 and "abc" in its own quotes
  // pass while a bare abc does not.
  if (!j || !(j->is_number() || j->is_string())) {
    throw DataSetError(hart::Quoted(text) +
                       " is neither a number nor a text in double quotes (write texts as "
                       "NAME='\"TEXT\"')");
  }
  return Json(*j);
}

std::pair<std::string, std::string> SplitAssignment(const std::string& text) {
  const auto eq = text.find('=');
  // The first '=' splits, so "tag=a=b" gives tag and a=b; an empty name is refused, while an empty
  // value is kept as "".
  if (eq == std::string::npos || eq == 0) {
    throw DataSetError(hart::Quoted(text) + " is not NAME=VALUE");
  }
  return {text.substr(0, eq), text.substr(eq + 1)};
}

// ---------------------------------------------------------------- files

std::vector<std::string> VariableNames(const Engine& engine) {
  std::vector<std::string> names;
  for (const auto& item : engine.Items()) {
    if (item.kind == host::kVariableKind) names.push_back(item.name);
  }
  return names;
}

bool IsVariable(const Engine& engine, const std::string& name) {
  for (const auto& item : engine.Items()) {
    if (item.kind == host::kVariableKind && item.name == name) return true;
  }
  return false;
}

namespace {
// The value for a variable, or nullopt and the reason.
std::optional<Variant> Typed(Engine& engine, const std::string& name, const Json& value,
                             Wording* why) {
  // Checked first so an unknown name gets its own reason rather than a failed type lookup.
  if (!IsVariable(engine, name)) {
    *why = Sentence("no variable of this device is named %s", {Literal(hart::ShownName(name))});
    return std::nullopt;
  }
  auto type = engine.DescribeVariableType(name)->typeInfo;
  if (!type) {
    *why = Sentence("the component gives no type for it");
    return std::nullopt;
  }
  return ValueForType(*type, value, why);
}
}  // namespace

Variant ValueForVariable(Engine& engine, const std::string& name, const Json& value) {
  Wording why;
  auto v = Typed(engine, name, value, &why);
  if (!v) throw DataSetError(Sentence("%s: %s", {Literal(hart::ShownName(name)), why}));
  return *v;
}

void ApplyDefaults(Engine& engine) {
  for (const auto& name : VariableNames(engine)) {
    const auto type = engine.DescribeVariableType(name)->typeInfo;
    if (!type || !type->defaultValue) continue;
    // Each default goes through the same conversion as a loaded value; one the type refuses is
    // skipped without a message, and variables without a default keep their values.
    if (auto v = ValueForType(*type, Json(*type->defaultValue), nullptr)) engine.SetValue(name, *v);
  }
}

std::string DataSetText(Engine& engine) {
  const DeviceIdentity id = IdentityOf(engine.component());
  Json doc;
  doc["format"] = kDataSetFormat;
  doc["version"] = kDataSetVersion;
  doc["device"] = {
      {"manufacturer", id.manufacturer}, {"device", id.device}, {"component", id.component}};
  // The transmitter identity is written only when the engine holds one; loading sets it back, or
  // clears it when absent.
  if (engine.Transmitter()) doc["device"]["transmitter"] = IdentityToJson(*engine.Transmitter());
  Json values = Json::object();
  for (const auto& name : VariableNames(engine)) {
    const Variant v = engine.GetValue(name);
    if (v.IsEmpty()) continue;
    Json j = ValueToJson(v);
    Wording why;
    // Each value is checked against its type as loading will check it, so a value the file's own
    // load would refuse makes the save fail instead of being written.
    if (!Typed(engine, name, j, &why)) {
      throw DataSetError("cannot save " + name + ": it holds " + ShownJson(j) +
                         ", which its type does not allow (" + English(why) + ")");
    }
    values[name] = std::move(j);
  }
  doc["values"] = std::move(values);
  // Indented by two with a final newline; ordered_json keeps format, version, device and values in
  // this order.
  return doc.dump(2) + "\n";
}

std::string LoadDataSet(Engine& engine, const std::string& path) {
  std::string text = ReadWholeFile(path);
  std::string why;
  auto parsed = ParseLimitedJson(text, &why);
  if (!parsed) throw DataSetError(path + ": " + why);
  const nlohmann::json& doc = *parsed;
  const std::string foreign = ": not a hartdd data set";
  if (!doc.is_object()) throw DataSetError(path + foreign + " (the top level is not an object)");
  // The format is checked before the other members, so a foreign JSON file is reported as such
  // rather than as unknown members.
  if (!doc.contains("format") || doc["format"] != kDataSetFormat) {
    throw DataSetError(path + foreign + " (\"format\" is " +
                       (doc.contains("format") ? ShownJson(doc["format"]) : "missing") +
                       ", expected \"" + kDataSetFormat + "\")");
  }
  for (const auto& [key, value] : doc.items()) {
    if (key != "format" && key != "version" && key != "device" && key != "values") {
      throw DataSetError(Place(path, hart::ShownName(key)) + ": unknown member");
    }
  }
  if (!doc.contains("version") || !doc["version"].is_number_integer()) {
    throw DataSetError(Place(path, "version") + ": missing or not a whole number");
  }
  if (doc["version"] != kDataSetVersion) {
    throw DataSetError(Place(path, "version") + ": version " + ShownJson(doc["version"]) +
                       " is not supported (this hartdd reads version " +
                       std::to_string(kDataSetVersion) + ")");
  }
  const DeviceIdentity id = IdentityOf(engine.component());
  if (!doc.contains("device") || !doc["device"].is_object()) {
    throw DataSetError(Place(path, "device") + ": missing or not an object");
  }
  const nlohmann::json& device = doc["device"];
  // Manufacturer and component must both match the loaded component; the device name is only
  // required to be a text when present.
  for (const auto& [key, want] :
       {std::pair<std::string, std::string>{"manufacturer", id.manufacturer},
        {"component", id.component}}) {
    if (!device.contains(key) || !device[key].is_string()) {
      throw DataSetError(Place(path, "device." + key) + ": missing or not a text");
    }
    if (device[key] != want) {
      throw DataSetError(Place(path, "device." + key) + ": the data set belongs to " +
                         ShownJson(device[key]) + ", not to \"" + want + "\"");
    }
  }
  if (device.contains("device") && !device["device"].is_string()) {
    throw DataSetError(Place(path, "device.device") + ": not a text");
  }
  std::optional<TransmitterIdentity> transmitter;
  if (device.contains("transmitter")) {
    transmitter = IdentityFromJson(Json(device["transmitter"]), &why);
    if (!transmitter) throw DataSetError(Place(path, "device.transmitter") + ": " + why);
  }
  if (!doc.contains("values") || !doc["values"].is_object()) {
    throw DataSetError(Place(path, "values") + ": missing or not an object");
  }
  std::map<std::string, Variant> loaded;
  // Every value is converted before the engine is touched, so a bad value anywhere leaves the
  // engine's values and transmitter unchanged.
  for (const auto& [name, value] : doc["values"].items()) {
    Wording reason;
    auto v = Typed(engine, name, Json(value), &reason);
    if (!v) {
      throw DataSetError(Place(path, "values." + hart::ShownName(name)) + ": " + English(reason));
    }
    loaded[name] = std::move(*v);
  }
  // A copy is walked so that clearing cannot disturb the iteration; every old value is cleared, so
  // variables missing from the file end empty.
  for (const auto& [name, value] : std::map<std::string, Variant>(engine.Values())) {
    engine.ClearValue(name);
  }
  for (auto& [name, value] : loaded) engine.SetValue(name, value);
  // Set even when absent, so a file without a transmitter clears the one held before.
  engine.SetTransmitter(transmitter);
  return text;
}

void WriteFileAtomically(const std::string& path, const std::string& content) {
  std::string why;
  if (!host::WriteFileAtomically(path, content, &why)) throw DataSetError(path + ": " + why);
}

void SaveDataSet(Engine& engine, const std::string& path) {
  const std::string text = DataSetText(engine);
  WriteFileAtomically(path, text);
}

bool SaveDataSet(Engine& engine, const std::string& path, const std::string& loaded) {
  const std::string text = DataSetText(engine);
  // A byte-identical text means nothing changed and the file is left alone; a reformatted or
  // reordered file is rewritten even when its values are the same.
  if (text == loaded) return false;
  WriteFileAtomically(path, text);
  return true;
}

// ---------------------------------------------------------------- changes

bool SameValue(const Variant& a, const Variant& b) {
  // Two empties match; an empty against a value never does.
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  if (a.IsNumeric() && b.IsNumeric()) {
    const double x = a.AsDouble(), y = b.AsDouble();
    // Numbers compare as doubles across types, so Int32 5 equals Float 5, and NaN equals NaN so
    // that a NaN value is not reported as changed.
    return x == y || (std::isnan(x) && std::isnan(y));
  }
  return a == b;
}

std::vector<ValueChange> Changes(const Engine& engine, const std::map<std::string, Variant>& before,
                                 const std::map<std::string, Variant>& after) {
  auto value = [](const std::map<std::string, Variant>& m, const std::string& n) {
    auto it = m.find(n);
    return it == m.end() ? Variant() : it->second;
  };
  std::vector<ValueChange> out;
  std::set<std::string> seen;
  auto consider = [&](const std::string& name) {
    if (!seen.insert(name).second) return;
    Variant a = value(before, name), b = value(after, name);
    if (!SameValue(a, b)) out.push_back({name, std::move(a), std::move(b)});
  };
  // Registered variables come first in registration order, then any other names from either map in
  // sorted order; a name missing from a map counts as empty.
  for (const auto& name : VariableNames(engine)) consider(name);
  std::set<std::string> others;
  for (const auto& [name, v] : before) others.insert(name);
  for (const auto& [name, v] : after) others.insert(name);
  for (const auto& name : others) consider(name);
  return out;
}

}  // namespace engine
