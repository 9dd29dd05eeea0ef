#include "engine/edit_check.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/texts.h"
#include "hart/quoted.h"
#include "hart/wire.h"

namespace engine {

using Json = nlohmann::ordered_json;

namespace {

// A value as the user gave it; a number in the shortest text that reads back as it.
std::string Shown(const Json& j) {
  return j.is_number_float() ? ShortestText(j.get<double>()) : j.dump();
}

// A number as the engine stores it in a variable of this type code: floating-point
// variables hold single precision, the integer types whole numbers that a double holds
// exactly.
double Stored(std::int32_t code, double x) {
  return code == kFloat ? static_cast<double>(static_cast<float>(x)) : x;
}

// A limit as stored, in the shortest text that reads back as it.
std::string Limit(std::int32_t code, double stored) {
  return code == kFloat ? ShortestText(static_cast<float>(stored)) : ShortestText(stored);
}

// The English section of a multilingual text, for messages.
std::string English(const std::string& text) { return Localize(text, "en"); }

std::string Called(const std::string& name, const VariableObj& d) {
  if (d.label && !d.label->empty()) return name + " (\"" + English(*d.label) + "\")";
  return name;
}

// Characters packed ASCII can carry: 0x20 to 0x5F; lower-case letters travel upper-cased.
std::string PackedAsciiText(const std::string& name, const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 'a' && c <= 'z') {
      out += static_cast<char>(c - 'a' + 'A');
    } else if (hart::IsPackable(static_cast<char>(c))) {
      out += static_cast<char>(c);
    } else {
      char buf[64];
      if (c >= 0x21 && c < 0x7F) {
        std::snprintf(buf, sizeof buf, "'%c'", c);
      } else {
        std::snprintf(buf, sizeof buf, "byte 0x%02X", c);
      }
      throw EditRejected(name + ": " + buf +
                         " cannot be stored in packed ASCII (letters, digits, blank and "
                         "!\"#$%&'()*+,-./:;<=>?@[\\]^_ only)");
    }
  }
  return out;
}

}  // namespace

Variant CheckEdit(Engine& engine, const std::string& name, const Json& value) {
  if (!IsVariable(engine, name)) {
    throw EditRejected(hart::ShownName(name) + ": no variable of this device is named " +
                       hart::ShownName(name));
  }
  const auto d = engine.DescribeVariable(name);
  const std::string who = Called(name, *d);
  if (!d->valid) throw EditRejected(who + " is not valid in this configuration");
  if (!d->writable) throw EditRejected(who + " is read-only in this configuration");
  const TypeInfoObj empty(nullptr);
  const TypeInfoObj& type = d->typeInfo ? *d->typeInfo : empty;
  std::string why;
  auto v = ValueForType(type, value, &why);
  if (!v) throw EditRejected(who + ": " + why);
  const std::int32_t code = type.typeCode.value_or(-1);

  switch (code) {
    case kFloat:
    case kSigned:
    case kUnsigned: {
      // The value as it will be stored, against the limits rounded the same way: a value
      // written as its limit is inside it.
      const double x = v->AsDouble();
      if (std::isnan(x)) throw EditRejected(who + ": not a number is not a value to edit");
      const auto lo = type.Min();
      const auto hi = type.Max();
      const std::optional<double> low =
          lo && lo->IsNumeric() ? std::optional(Stored(code, lo->AsDouble())) : std::nullopt;
      const std::optional<double> high =
          hi && hi->IsNumeric() ? std::optional(Stored(code, hi->AsDouble())) : std::nullopt;
      if ((low && x < *low) || (high && x > *high)) {
        throw EditRejected(who + ": " + Shown(value) + " is out of range (" +
                           (low ? Limit(code, *low) : std::string("-inf")) + " to " +
                           (high ? Limit(code, *high) : std::string("inf")) + ")");
      }
      break;
    }
    case kEnumerated: {
      if (type.enumItems.empty()) {
        throw EditRejected(who + " offers no value in this configuration");
      }
      const double x = v->AsDouble();
      if (!type.FindEnum(static_cast<std::int32_t>(x))) {
        std::string list;
        for (const auto& e : type.enumItems) {
          list +=
              (list.empty() ? "" : ", ") + std::to_string(e->value) + " " + English(e->description);
        }
        throw EditRejected(who + ": " + Shown(value) + " is not one of its values (" + list + ")");
      }
      break;
    }
    case kBitEnumerated: {
      std::int64_t all = 0;
      for (const auto& b : type.bitItems) all |= static_cast<std::uint32_t>(b->mask);
      const auto x = static_cast<std::int64_t>(v->AsDouble());
      if ((x & ~all) != 0) {
        throw EditRejected(who + ": " + Shown(value) + " sets bits outside its bit items (mask " +
                           std::to_string(all) + ")");
      }
      break;
    }
    case kPackedAscii:
      return Variant(PackedAsciiText(who, v->AsString()));
    default:
      break;
  }
  return *v;
}

EditOutcome OfflineEdit(Engine& engine, const std::string& name, const Json& value) {
  const Variant checked = CheckEdit(engine, name, value);
  const std::map<std::string, Variant> before = engine.Values();
  EditOutcome out;
  out.run = engine.EditValue(name, checked);
  out.changed = Changes(engine, before, engine.Values());
  return out;
}

}  // namespace engine
