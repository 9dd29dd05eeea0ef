/*
 * Picks one language's section out of multilingual texts and turns numbers and variable values
 * into display text. Localize splits a text at the markers NextMarker finds and keeps the first
 * section for each language. DisplayValue routes a value by its variant type and its type code to
 * quoting, a date, enumeration or bit texts through CodedText, or FormatNumber, then adds the
 * localized unit from UnitAfter.
 */
#include "engine/texts.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace engine {

namespace {

struct Marker {
  std::size_t at;
  std::size_t length;
  std::string language;
  bool shortForm;
};

// The next language marker at or after `from`, if any.
bool NextMarker(const std::string& text, std::size_t from, Marker* m) {
  static const char* const kLanguages[] = {"en", "fr", "de", "kt"};
  // Every '|' is tried against both marker forms of each language, so a '|' that opens no marker
  // stays part of the text.
  for (std::size_t i = text.find('|', from); i != std::string::npos; i = text.find('|', i + 1)) {
    for (const char* lang : kLanguages) {
      const std::string plain = std::string("|") + lang + "|";
      const std::string brief = std::string("|") + lang + " zz|";
      if (text.compare(i, plain.size(), plain) == 0) {
        *m = {i, plain.size(), lang, false};
        return true;
      }
      if (text.compare(i, brief.size(), brief) == 0) {
        *m = {i, brief.size(), lang, true};
        return true;
      }
    }
  }
  return false;
}

std::string WithoutRunMarkers(std::string s) {
  for (const char* mark : {".b.", ".e."}) {
    // The search resumes at the erase point, so markers that follow one another are all removed.
    for (auto p = s.find(mark); p != std::string::npos; p = s.find(mark, p)) s.erase(p, 3);
  }
  return s;
}

}  // namespace

std::string Localize(const std::string& text, const std::string& language) {
  std::map<std::string, std::string> sections;
  Marker m{};
  std::size_t pos = 0;
  std::string current = "en";
  bool currentShort = false;
  while (true) {
    const bool found = NextMarker(text, pos, &m);
    const std::string piece = text.substr(pos, found ? m.at - pos : std::string::npos);
    // Short-form sections are dropped. An empty piece before a leading marker is not stored as
    // English: "|fr|Bonjour|en|Hello" gives fr "Bonjour" and en "Hello", while storing "" first
    // would hide "Hello", since emplace keeps the first entry.
    if (!currentShort && (!piece.empty() || current != "en" || pos != 0)) {
      sections.emplace(current, piece);
    }
    if (!found) break;
    current = m.language;
    currentShort = m.shortForm;
    pos = m.at + m.length;
  }
  auto it = sections.find(language);
  if (it == sections.end()) it = sections.find("en");
  // Without the wanted language or English, the alphabetically first section is used; a text
  // without sections gives an empty string.
  if (it == sections.end()) return sections.empty() ? std::string() : sections.begin()->second;
  return it->first == "kt" ? WithoutRunMarkers(it->second) : it->second;
}

std::string ShortestText(double value) {
  char buf[64];
  // to_chars does not terminate its output, so the string ends at r.ptr.
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string ShortestText(float value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string FormatNumber(double value, const std::string& format) {
  // ".2f" becomes "%.2f".
  std::string f = format.empty() || format[0] != '%' ? "%" + format : format;
  // One conversion: flags, width, precision, then the conversion letter.
  std::size_t i = 1;
  while (i < f.size() && std::string("-+ 0#").find(f[i]) != std::string::npos) ++i;
  while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
  if (i < f.size() && f[i] == '.') {
    ++i;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
  }
  char buf[128];
  // Plain means exactly one letter follows flags, width and precision: "%4d" is plain, while "%",
  // "%5.2lf" or formats over 12 characters fall back to "%G".
  const bool plain = i + 1 == f.size() && f.size() <= 12;
  const char conv = plain ? f[i] : 'G';
  if (!plain) f = "%G";
  if (std::string("diouxX").find(conv) != std::string::npos) {
    // Integer conversions round to long long with "ll" inserted, so "%4d" of 3.6 prints "   4".
    // NaN, infinities and values beyond about the long long range use %G.
    if (!std::isfinite(value) || std::fabs(value) > 9.2e18) {
      std::snprintf(buf, sizeof buf, "%G", value);
    } else {
      const std::string g = f.substr(0, f.size() - 1) + "ll" + conv;
      std::snprintf(buf, sizeof buf, g.c_str(), static_cast<long long>(std::llround(value)));
    }
  } else if (std::string("eEfFgG").find(conv) != std::string::npos) {
    std::snprintf(buf, sizeof buf, f.c_str(), value);
  } else {
    std::snprintf(buf, sizeof buf, "%G", value);
  }
  return buf;
}

namespace {

std::string UnitAfter(const VariableObj& d, const std::string& language) {
  return d.unit && !d.unit->empty() ? " " + Localize(*d.unit, language) : "";
}

}  // namespace

std::string CodedText(const std::string& text, std::int64_t code, const VariableObj& d,
                      const std::string& language) {
  return text + UnitAfter(d, language) + " [" + std::to_string(code) + "]";
}

std::string DisplayValue(const VariableObj& d, const Variant& value, const std::string& language) {
  if (value.IsEmpty()) return "(no value)";
  std::string shown;
  const TypeInfoObj* type = d.typeInfo.get();
  // The code is -1 without a type or type code, so only typed descriptions reach the branches that
  // dereference type.
  const int code = type && type->typeCode ? *type->typeCode : -1;
  if (value.type() == Variant::Type::String) {
    shown = "\"" + value.AsString() + "\"";
  } else if (value.type() == Variant::Type::Date) {
    const auto& dt = value.AsDate();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", 1900 + dt.yearSince1900, dt.month, dt.day);
    shown = buf;
  } else if (code == 4) {
    const auto v = static_cast<std::int32_t>(value.AsDouble());
    const EnumItemObj* e = type->FindEnum(v);
    if (e) return CodedText(Localize(e->description, language), v, d, language);
    shown = std::to_string(v) + UnitAfter(d, language);
    return type->enumItems.empty() ? shown : shown + " (not in the enumeration)";
  } else if (code == 5) {
    const auto v = static_cast<std::int64_t>(value.AsDouble());
    for (const auto& b : type->bitItems) {
      // Items whose whole nonzero mask is set are joined in item order: with masks 1 and 4 and a
      // value of 5, this gives "A, C [5]". A zero mask, which every value would match, is skipped.
      if (b->mask != 0 && (v & b->mask) == b->mask) {
        shown += (shown.empty() ? "" : ", ") + Localize(b->description, language);
      }
    }
    return CodedText(shown.empty() ? std::string("none") : shown, v, d, language);
  } else {
    // An empty display format reaches FormatNumber as "%", which prints with %G.
    shown = FormatNumber(value.AsDouble(), type ? type->displayFormat : "%G");
  }
  return shown + UnitAfter(d, language);
}

}  // namespace engine
