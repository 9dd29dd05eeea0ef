// How the engine shows what a component describes: the section of a multilingual text in one
// language, and a live value with its display format, enumeration texts and unit.
#pragma once

#include <cstdint>
#include <string>

#include "engine/objects.h"

namespace engine {

// The section of a multilingual text ("English|fr|...|de|...|kt|...", the English part
// optionally introduced by "|en|", short forms marked "|en zz|", "|de zz|") in `language`
// ("en", "fr", "de" or "kt"), falling back to English where that section is missing. Short
// forms are skipped; in a "kt" section the ".b." and ".e." markers around untranslated runs
// are removed.
std::string Localize(const std::string& text, const std::string& language);

// A number in a printf-style display format as components give it (".2f", "4d", "%G", with
// or without the leading "%"). A format that is not one plain conversion falls back to %G.
std::string FormatNumber(double value, const std::string& format);

// The shortest text that reads back as exactly this number ("32.7", "1e+300", "-0"): for
// messages that quote a number as given or as stored.
std::string ShortestText(double value);
std::string ShortestText(float value);

// A variable's value as the engine shows it: enumeration texts for enumerated values, the
// texts of the set bits for bit-enumerated ones, numbers in the display format; then the unit,
// and for (bit-)enumerations last the code in brackets ("20...4 mA [1]"). An empty value shows
// as "(no value)".
std::string DisplayValue(const VariableObj& description, const Variant& value,
                         const std::string& language);
// An enumerated value's text as DisplayValue shows it: the text, the unit, the code.
std::string CodedText(const std::string& text, std::int64_t code, const VariableObj& description,
                      const std::string& language);

}  // namespace engine
