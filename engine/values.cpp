/*
 * Turns typed text into the JSON value a variable takes, and values back into display text, both
 * by the variable's current description. Texts are compared after Folded, across every language
 * section through FoldedSections, so a choice can be typed in any language. Match resolves
 * enumeration and bit texts, preferring exact fits over prefixes and raising a worded DataSetError
 * on ambiguity or no fit. The remaining functions turn description numbers and kinds into names
 * and texts.
 */
#include "engine/values.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>

#include "engine/json_limits.h"
#include "engine/texts.h"
#include "hart/quoted.h"

namespace engine {

using Json = nlohmann::ordered_json;

namespace {

// Lower-case ASCII, runs of blanks (hyphens and underscores count as blanks) as one, no blanks
// at either end: how texts compare, so "3-wire" finds "3 wire".
std::string Folded(const std::string& s) {
  std::string out;
  bool blank = false;
  for (unsigned char c : s) {
    if (std::isspace(c) || c == '-' || c == '_') {
      // A blank is only marked once output exists, which drops leading blanks; a marked blank is
      // written before the next character, so trailing blanks never appear. Example: "  3-wire "
      // gives "3 wire".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += static_cast<char>(std::tolower(c));
  }
  return out;
}

// Every language section of a multilingual text, folded.
std::vector<std::string> FoldedSections(const std::string& text) {
  std::vector<std::string> out;
  for (const char* language : kLanguages) {
    std::string s = Folded(Localize(text, language));
    // Empty sections and sections equal to one already kept are skipped, so a text that reads the
    // same in two languages is compared once.
    if (!s.empty() && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  }
  return out;
}

// An item of an enumeration or of a bit enumeration: its value (or mask) and text.
struct Choice {
  std::int64_t value;
  std::string text;
};

Wording Listed(const std::vector<const Choice*>& choices) {
  Wording list = Sentence("");
  for (const Choice* c : choices) {
    // The first entry has no leading comma; each choice adds its text as device text and its value
    // as a literal, giving e.g. "A [1], B [2]" in English.
    list.text += list.args.empty() ? "%s [%s]" : ", %s [%s]";
    list.args.push_back(DeviceText(c->text));
    list.args.push_back(Literal(std::to_string(c->value)));
  }
  return list;
}

// The one choice whose text in some language is `typed` (folded), else the one whose text
// begins with it. Raises DataSetError naming the candidates when several fit, or the choices
// when none does.
std::int64_t Match(const Wording& who, const std::string& typed,
                   const std::vector<Choice>& choices) {
  const std::string want = Folded(typed);
  std::vector<const Choice*> exact, prefix;
  auto add = [](std::vector<const Choice*>& to, const Choice& c) {
    for (const Choice* have : to) {
      // Choices with the same value are kept once, so two items sharing a code never count as an
      // ambiguity.
      if (have->value == c.value) return;
    }
    to.push_back(&c);
  };
  for (const Choice& c : choices) {
    for (const auto& s : FoldedSections(c.text)) {
      if (s == want) add(exact, c);
      // An empty typed text fits no prefix, and no exact section because FoldedSections keeps none
      // empty, so it ends in the not-one-of-its-values error.
      if (!want.empty() && s.compare(0, want.size(), want) == 0) add(prefix, c);
    }
  }
  // An exact fit wins over any number of prefix fits: with items "Off" and "Offset", typing "off"
  // gives Off, while "of" fits both and is refused.
  const auto& found = !exact.empty() ? exact : prefix;
  if (found.size() == 1) return found.front()->value;
  if (found.size() > 1) {
    throw DataSetError(
        Sentence("%s: %s fits several values: %s; give more of the text, or the code",
                 {who, Literal(hart::Quoted(typed)), Listed(found)}));
  }
  std::vector<const Choice*> all;
  for (const Choice& c : choices) all.push_back(&c);
  if (all.empty()) {
    throw DataSetError(Sentence("%s offers no value in this configuration", {who}));
  }
  throw DataSetError(Sentence("%s: %s is not one of its values (%s)",
                              {who, Literal(hart::Quoted(typed)), Listed(all)}));
}

// A JSON number or text as typed, if the whole text is one.
std::optional<Json> AsJson(const std::string& text) {
  std::string why;
  const auto j = ParseLimitedJson(text, &why);
  if (!j || !(j->is_number() || j->is_string())) return std::nullopt;
  return Json(*j);
}

std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

Json EnumeratedValue(const Wording& who, const TypeInfoObj& type, const std::string& text) {
  const auto j = AsJson(text);
  std::vector<Choice> choices;
  for (const auto& e : type.enumItems) choices.push_back({e->value, e->description});
  if (j && j->is_number()) {
    // A code of the enumeration is that code; a number that is no code may be an item text
    // ("8" of a list of seconds), else the check refuses it with the list.
    const bool isCode = j->is_number_integer() && type.FindEnum(j->get<std::int32_t>());
    if (isCode) return *j;
    for (const Choice& c : choices) {
      for (const auto& s : FoldedSections(c.text)) {
        if (s == Folded(text)) return c.value;
      }
    }
    // A number that is neither a code nor equal to an item text is passed on unchanged, so the
    // later check refuses it.
    return *j;
  }
  // A quoted text is matched without its quotes; anything else as typed.
  return Match(who, j && j->is_string() ? j->get<std::string>() : text, choices);
}

Json BitEnumeratedValue(const Wording& who, const TypeInfoObj& type, const std::string& text) {
  if (const auto j = AsJson(text); j && j->is_number()) return *j;
  std::vector<Choice> choices;
  for (const auto& b : type.bitItems) choices.push_back({b->mask, b->description});
  std::int64_t bits = 0;
  std::size_t from = 0;
  // The <= bound, and moving `from` past the end after the last part, let the loop take the part
  // after the final comma and then stop. Example: "A, ,none,B" ORs the masks of A and B; the empty
  // part and none add nothing.
  while (from <= text.size()) {
    const auto comma = text.find(',', from);
    const std::string part =
        Trimmed(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    from = comma == std::string::npos ? text.size() + 1 : comma + 1;
    if (part.empty() || Folded(part) == "none") continue;
    bits |= Match(who, part, choices);
  }
  return bits;
}

// A text in double quotes as JSON reads it; anything else as typed.
Json Text(const std::string& text) {
  if (!text.empty() && text.front() == '"') {
    // Text that starts with a quote but is no valid JSON string is kept as typed, quote included.
    if (const auto j = AsJson(text); j && j->is_string()) return *j;
  }
  return text;
}

}  // namespace

Json ValueFromText(Engine& engine, const std::string& name, const std::string& text) {
  const std::optional<Json> plain = AsJson(text);
  // Without a variable description there is no type to go by, so the plain JSON reading or the
  // bare text goes to the check that follows.
  if (!IsVariable(engine, name)) return plain ? *plain : Json(text);
  const auto d = engine.DescribeVariable(name);
  const Wording who = NameAndLabel(name, *d);
  const TypeInfoObj* type = d->typeInfo.get();
  switch (type && type->typeCode ? *type->typeCode : -1) {
    case kEnumerated:
      return EnumeratedValue(who, *type, text);
    case kBitEnumerated:
      return BitEnumeratedValue(who, *type, text);
    case kPackedAscii:
    case kDate:
      return Text(text);
    case kFloat:
    case kSigned:
    case kUnsigned:
      // Any text that parses as a JSON number or string passes here, so a quoted "5" is left for
      // the edit check to judge.
      if (!plain) {
        throw DataSetError(Sentence("%s: %s is not a number", {who, Literal(hart::Quoted(text))}));
      }
      return *plain;
    default:
      return plain ? *plain : Json(text);
  }
}

std::string EnumText(Engine& engine, const std::string& name, const VariableObj& d,
                     std::int32_t value, const std::string& language) {
  if (d.typeInfo) {
    if (const EnumItemObj* e = d.typeInfo->FindEnum(value)) {
      return Localize(e->description, language);
    }
  }
  // A sensor's unit offers no item while that sensor takes part in the PV: the unit it holds
  // is still a code of the HART unit table.
  constexpr const char* kUnitTable = "units_code";
  // Any name whose folded form contains "unit" counts as a unit variable; the table variable
  // itself is excluded so it never looks itself up.
  const bool unitVariable = Folded(name).find("unit") != std::string::npos;
  if (!unitVariable || name == kUnitTable || !IsVariable(engine, kUnitTable)) return "";
  const auto table = engine.DescribeVariable(kUnitTable);
  if (!table->typeInfo) return "";
  const EnumItemObj* e = table->typeInfo->FindEnum(value);
  return e ? Localize(e->description, language) : "";
}

std::string ValueText(Engine& engine, const std::string& name, const VariableObj& d,
                      const Variant& value, const std::string& language) {
  const TypeInfoObj* type = d.typeInfo.get();
  const bool enumerated = type && type->typeCode == kEnumerated;
  // Only a numeric value of an enumerated type can need the fallback; anything else, an empty
  // value included, goes straight to DisplayValue.
  if (!enumerated || value.IsEmpty() || !value.IsNumeric()) {
    return DisplayValue(d, value, language);
  }
  const auto code = static_cast<std::int32_t>(value.AsDouble());
  // A code the description offers is already shown by DisplayValue; only an unoffered code is
  // looked up through EnumText, and CodedText is used only when that finds a text.
  if (type->FindEnum(code)) return DisplayValue(d, value, language);
  const std::string text = EnumText(engine, name, d, code, language);
  if (text.empty()) return DisplayValue(d, value, language);
  return CodedText(text, code, d, language);
}

std::string ValueText(Engine& engine, const std::string& name, const Variant& value,
                      const std::string& language) {
  return ValueText(engine, name, *engine.DescribeVariable(name), value, language);
}

std::string TypeCodeName(std::int32_t code) {
  switch (code) {
    case kFloat:
      return "float";
    case kSigned:
      return "signed integer";
    case kUnsigned:
      return "unsigned integer";
    case kEnumerated:
      return "enumerated";
    case kBitEnumerated:
      return "bit-enumerated";
    case kPackedAscii:
      return "packed ASCII";
    case kDate:
      return "date";
    default:
      return "type " + std::to_string(code);
  }
}

std::string ClassName(int index) {
  static const std::map<int, const char*> kNames = {
      {7, "HART"}, {8, "DEVICE"}, {9, "DYNAMIC"}, {10, "DIAGNOSTIC"}, {12, "LOCAL"}};
  const auto it = kNames.find(index);
  return it != kNames.end() ? it->second : "class " + std::to_string(index);
}

std::vector<std::string> ClassNames(const std::vector<int>& indices) {
  std::vector<std::string> out;
  for (int i : indices) out.push_back(ClassName(i));
  return out;
}

std::string HandlingName(bool readable, bool writable) {
  if (readable && writable) return "read and write";
  if (readable) return "read only";
  if (writable) return "write only";
  return "neither read nor write";
}

ItemTexts TextsOf(Engine& engine, const std::string& name, std::int32_t kind) {
  ItemTexts t;
  auto take = [](const std::optional<std::string>& from, std::string& to) {
    if (from) to = *from;
  };
  switch (kind) {
    case host::kVariableKind: {
      const auto v = engine.DescribeVariable(name);
      take(v->label, t.label);
      take(v->help, t.help);
      break;
    }
    case host::kMenuKind:
      take(engine.DescribeMenu(name)->label, t.label);
      break;
    case host::kMethodKind: {
      const auto m = engine.DescribeMethod(name);
      take(m->label, t.label);
      take(m->help, t.help);
      break;
    }
    case host::kCollectionKind: {
      const auto c = engine.DescribeCollection(name);
      take(c->label, t.label);
      take(c->help, t.help);
      break;
    }
    default:
      break;
  }
  return t;
}

bool TextsContain(const std::vector<std::string>& texts, const std::string& needle) {
  const std::string want = Folded(needle);
  for (const auto& text : texts) {
    for (const auto& s : FoldedSections(text)) {
      // An empty needle folds to "", which find locates at position 0, so it matches any text with
      // a non-empty section.
      if (s.find(want) != std::string::npos) return true;
    }
  }
  return false;
}

std::string ItemLabel(Engine& engine, const std::string& name, std::int32_t kind,
                      const std::string& language) {
  const std::string label = TextsOf(engine, name, kind).label;
  return label.empty() ? std::string() : Localize(label, language);
}

}  // namespace engine
