#include "engine/edit_check.h"

#include <cmath>
#include <cstdio>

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

// Characters packed ASCII can carry: 0x20 to 0x5F; lower-case letters travel upper-cased.
std::string PackedAsciiText(const Wording& who, const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 'a' && c <= 'z') {
      out += static_cast<char>(c - 'a' + 'A');
    } else if (hart::IsPackable(static_cast<char>(c))) {
      out += static_cast<char>(c);
    } else {
      Wording shown;
      if (c >= 0x21 && c < 0x7F) {
        shown = Literal(std::string("'") + static_cast<char>(c) + "'");
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", c);
        shown = Sentence("byte 0x%s", {Literal(hex)});
      }
      throw EditRejected(
          Sentence("%s: %s cannot be stored in packed ASCII (letters, digits, blank and %s only)",
                   {who, shown, Literal("!\"#$%&'()*+,-./:;<=>?@[\\]^_")}));
    }
  }
  return out;
}

}  // namespace

Variant CheckEdit(Engine& engine, const std::string& name, const Json& value) {
  if (!IsVariable(engine, name)) {
    throw EditRejected(Sentence("%s: no variable of this device is named %s",
                                {Literal(hart::ShownName(name)), Literal(hart::ShownName(name))}));
  }
  const auto d = engine.DescribeVariable(name);
  const Wording who = NameAndLabel(name, *d);
  if (!d->valid) throw EditRejected(Sentence("%s is not valid in this configuration", {who}));
  if (!d->writable) throw EditRejected(Sentence("%s is read-only in this configuration", {who}));
  const TypeInfoObj empty(nullptr);
  const TypeInfoObj& type = d->typeInfo ? *d->typeInfo : empty;
  Wording why;
  auto v = ValueForType(type, value, &why);
  if (!v) throw EditRejected(Sentence("%s: %s", {who, why}));
  const std::int32_t code = type.typeCode.value_or(-1);

  switch (code) {
    case kFloat:
    case kSigned:
    case kUnsigned: {
      // The value as it will be stored, against the limits rounded the same way: a value
      // written as its limit is inside it.
      const double x = v->AsDouble();
      if (std::isnan(x)) {
        throw EditRejected(Sentence("%s: not a number is not a value to edit", {who}));
      }
      const auto lo = type.Min();
      const auto hi = type.Max();
      // An absent limit is an infinite one.
      const double low = lo && lo->IsNumeric() ? Stored(code, lo->AsDouble()) : -HUGE_VAL;
      const double high = hi && hi->IsNumeric() ? Stored(code, hi->AsDouble()) : HUGE_VAL;
      if (x < low || x > high) {
        throw EditRejected(
            Sentence("%s: %s is out of range (%s to %s)",
                     {who, Literal(Shown(value)),
                      Literal(std::isinf(low) ? std::string("-inf") : Limit(code, low)),
                      Literal(std::isinf(high) ? std::string("inf") : Limit(code, high))}));
      }
      break;
    }
    case kEnumerated: {
      if (type.enumItems.empty()) {
        throw EditRejected(Sentence("%s offers no value in this configuration", {who}));
      }
      const double x = v->AsDouble();
      if (!type.FindEnum(static_cast<std::int32_t>(x))) {
        Wording list = Sentence("");
        for (const auto& e : type.enumItems) {
          list.text += list.args.empty() ? "%s %s" : ", %s %s";
          list.args.push_back(Literal(std::to_string(e->value)));
          list.args.push_back(DeviceText(e->description));
        }
        throw EditRejected(
            Sentence("%s: %s is not one of its values (%s)", {who, Literal(Shown(value)), list}));
      }
      break;
    }
    case kBitEnumerated: {
      std::int64_t all = 0;
      for (const auto& b : type.bitItems) all |= static_cast<std::uint32_t>(b->mask);
      const auto x = static_cast<std::int64_t>(v->AsDouble());
      if ((x & ~all) != 0) {
        throw EditRejected(Sentence("%s: %s sets bits outside its bit items (mask %s)",
                                    {who, Literal(Shown(value)), Literal(std::to_string(all))}));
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
