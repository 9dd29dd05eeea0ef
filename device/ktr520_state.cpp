// The simulated transmitter's state as a JSON file: every parameter by name (floats that are not
// finite as their bit pattern) and the two process temperatures; loading overlays the factory
// state with the file and refuses anything it does not know.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "device/ktr520.h"
#include "device/ktr520_values.h"
#include "hart/quoted.h"

namespace device {

namespace {

using nlohmann::json;

// Finite floats become JSON numbers, and others become their bit pattern as text, for example
// positive infinity becomes "0x7F800000". Unsigned and enumerated values become integers read from
// p.size bytes, texts are unpacked with trailing blanks trimmed, and dates become [day, month,
// kFirstYear + year byte].
json ToJson(const Param& p, const Bytes& b) {
  switch (p.kind) {
    case Kind::Float: {
      const std::uint32_t bits = hart::ReadUnsigned(b.data(), 4);
      const float f = hart::BitsFloat(bits);
      if (std::isfinite(f)) return f;
      char text[16];
      std::snprintf(text, sizeof text, "0x%08X", bits);
      return text;  // not a number or infinite: the bit pattern
    }
    case Kind::Unsigned:
    case Kind::Enumerated:
      return hart::ReadUnsigned(b.data(), p.size);
    case Kind::PackedAscii:
      return hart::TrimBlanks(hart::UnpackAscii(b.data(), b.size()));
    case Kind::Date:
      return json::array({b[0], b[1], hart::kFirstYear + b[2]});
  }
  return nullptr;
}

// Reverses ToJson. Integers go through EncodeNumber, which raises DeviceError when the value does
// not fit p.size bytes, and dates must pass DateFits.
Bytes FromJson(const Param& p, const json& v) {
  const std::string what = "parameter " + std::string(p.name) + ": ";
  switch (p.kind) {
    case Kind::Float: {
      if (v.is_number()) return EncodeNumber(p, v.get<double>());
      if (v.is_string()) {
        const std::string s = v.get<std::string>();
        char* end = nullptr;
        const unsigned long bits = std::strtoul(s.c_str(), &end, 16);
        // Exactly "0x" and eight hex digits, with strtoul having consumed the whole string.
        if (s.size() == 10 && s.rfind("0x", 0) == 0 && end && *end == '\0') {
          Bytes out;
          hart::AppendUnsigned(out, static_cast<std::uint32_t>(bits), 4);
          return out;
        }
      }
      throw DeviceError(what + "expected a number or a bit pattern 0xHHHHHHHH");
    }
    case Kind::Unsigned:
    case Kind::Enumerated:
      if (!v.is_number_integer()) throw DeviceError(what + "expected an integer");
      return EncodeNumber(p, v.get<double>());
    case Kind::PackedAscii:
      if (!v.is_string()) throw DeviceError(what + "expected a text");
      return EncodeText(p, v.get<std::string>());
    case Kind::Date: {
      if (!v.is_array() || v.size() != 3 || !v[0].is_number_integer() ||
          !v[1].is_number_integer() || !v[2].is_number_integer()) {
        throw DeviceError(what + "expected [day, month, year]");
      }
      const int d = v[0].get<int>(), m = v[1].get<int>(), y = v[2].get<int>();
      if (!hart::DateFits(d, m, y)) throw DeviceError(what + "date out of range");
      return hart::EncodeDate(d, m, y);
    }
  }
  throw DeviceError(what + "unsupported type");
}

// LoadState refuses a file whose format or version differ from these.
constexpr const char* kFormat = "KTR520 simulated transmitter";
constexpr int kVersion = 1;

}  // namespace

std::string Ktr520::StateText() const {
  json doc;
  {
    // The lock covers only building the document, so dump runs unlocked.
    std::lock_guard lock(mutex_);
    doc["format"] = kFormat;
    doc["version"] = kVersion;
    doc["process_temperatures"] = {process_[0], process_[1]};
    json params = json::object();
    for (const auto& p : Parameters()) params[std::string(p.name)] = ToJson(p, Field(p));
    doc["parameters"] = std::move(params);
  }
  return doc.dump(2) + "\n";
}

// Parsing and all checks happen before the lock is taken, and a failure at any point raises
// DeviceError with this transmitter unchanged.
void Ktr520::LoadState(const std::string& text) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    throw DeviceError("malformed JSON at byte " + std::to_string(e.byte));
  } catch (const json::exception&) {
    throw DeviceError("malformed JSON");
  }
  if (!doc.is_object() || !doc.contains("format") || doc["format"] != kFormat) {
    throw DeviceError("not a KTR520 state file");
  }
  if (!doc.contains("version") || doc["version"] != kVersion) {
    throw DeviceError("unsupported version");
  }
  if (!doc.contains("parameters") || !doc["parameters"].is_object()) {
    throw DeviceError("no parameters");
  }
  // A separate instance supplies factory values for every parameter the file leaves out, and keeps
  // a half-read file away from the live state.
  Ktr520 fresh;  // factory state, overlaid with the file
  double process[2] = {fresh.process_[0], fresh.process_[1]};
  for (const auto& [name, value] : doc["parameters"].items()) {
    const Param* p = FindParam(name);
    if (!p) throw DeviceError("unknown parameter " + hart::Quoted(name));
    fresh.values_[name] = FromJson(*p, value);
  }
  // The temperatures are optional; without them the factory ones apply.
  if (doc.contains("process_temperatures")) {
    const json& t = doc["process_temperatures"];
    if (!t.is_array() || t.size() != 2 || !t[0].is_number() || !t[1].is_number()) {
      throw DeviceError("process_temperatures: expected two numbers");
    }
    process[0] = t[0].get<double>();
    process[1] = t[1].get<double>();
  }
  std::lock_guard lock(mutex_);
  values_.swap(fresh.values_);
  process_[0] = process[0];
  process_[1] = process[1];
  // A loaded state is treated as a fresh start.
  coldStart_ = true;
}

}  // namespace device
