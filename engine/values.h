// Values by their texts, both ways, for the command line and the page: what a person types for
// a variable (an enumeration text in any language, bare text, a date) turned into the value the
// edit check takes, and a value shown with its enumeration text and code, its set bits, its
// unit. Also the names of the type codes, classes and handling a description gives as numbers.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/dataset.h"
#include "engine/engine.h"

namespace engine {

// The languages the multilingual texts of a component carry, English first.
inline constexpr const char* kLanguages[] = {"en", "de", "fr", "kt"};

// The value a person typed for variable `name`, in the JSON form the edit check and the data
// set take, read by the variable's current description:
// - enumerated: the code, or an item text in any language, case-insensitive, blanks collapsed
//   (a hyphen or underscore counts as a blank); an unambiguous beginning of a text is enough.
//   Several items that fit are refused, listing them.
// - bit-enumerated: a number, or bit texts separated by ',' ("none" for no bit).
// - packed ASCII: the text as typed (`TT-101`); a text in double quotes is read as JSON.
// - date: YYYY-MM-DD, bare or in double quotes.
// - numbers: as JSON reads them.
// An unknown variable gets the plain reading (a number, a quoted text, else the bare text), so
// the check that follows names it. Raises DataSetError "NAME: ..." for a text that fits none.
nlohmann::ordered_json ValueFromText(Engine& engine, const std::string& name,
                                     const std::string& text);

// The enumeration text of `value` in `language`, or "" when neither the description nor the
// HART unit table (for a unit variable whose description offers no unit now) has one.
std::string EnumText(Engine& engine, const std::string& name, const VariableObj& description,
                     std::int32_t value, const std::string& language);

// A value as people read it (DisplayValue), with the text of an enumerated value the current
// description does not offer taken from EnumText where it has one.
std::string ValueText(Engine& engine, const std::string& name, const VariableObj& description,
                      const Variant& value, const std::string& language);
// The same, the variable described now.
std::string ValueText(Engine& engine, const std::string& name, const Variant& value,
                      const std::string& language);

// "float", "signed integer", "unsigned integer", "enumerated", "bit-enumerated",
// "packed ASCII", "date"; "type N" for another code.
std::string TypeCodeName(std::int32_t code);
// "HART", "DEVICE", "DYNAMIC", "DIAGNOSTIC", "LOCAL"; "class N" for another index.
std::string ClassName(int index);
std::vector<std::string> ClassNames(const std::vector<int>& indices);
// "read and write", "read only", "write only", "neither read nor write".
std::string HandlingName(bool readable, bool writable);

// The label and help of a variable, menu, method or collection as the description gives them
// (every language section); "" where it has none.
struct ItemTexts {
  std::string label;
  std::string help;
};
ItemTexts TextsOf(Engine& engine, const std::string& name, std::int32_t kind);
// Whether `needle` is in some language section of one of `texts`, ignoring case (of ASCII
// letters) and runs of blanks.
bool TextsContain(const std::vector<std::string>& texts, const std::string& needle);
// The label in `language`; "" when the item has none.
std::string ItemLabel(Engine& engine, const std::string& name, std::int32_t kind,
                      const std::string& language);

}  // namespace engine
