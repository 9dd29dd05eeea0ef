// Offline data sets: the engine's live values kept in a JSON file, with the device identity
// and a format name and version. Values are typed by the variable's description: numbers for
// the arithmetic and enumerated types, texts for packed ASCII, "YYYY-MM-DD" for dates.
#pragma once

#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/wording.h"

namespace engine {

// A data set file that cannot be read, written or trusted. The message names the file and the
// place in it ("set.json: values.PV_Mode: ..."). A value refused for its variable keeps its
// wording too.
class DataSetError : public std::runtime_error, public Worded {
 public:
  explicit DataSetError(const std::string& message) : std::runtime_error(message) {}
  explicit DataSetError(const Wording& wording)
      : std::runtime_error(English(wording)), Worded(wording) {}
};

inline constexpr const char* kDataSetFormat = "hartdd-dataset";
inline constexpr int kDataSetVersion = 1;

// Who a data set belongs to, as the component describes itself.
struct DeviceIdentity {
  std::string manufacturer;  // KernelInformation.ManufacturerName
  std::string device;        // KernelInformation.DeviceName
  std::string component;     // KernelInformation.ServerName
};
DeviceIdentity IdentityOf(Component& component);

// ---------------------------------------------------------------- values and their JSON form

// A value in its JSON form: integers for the integral variants, numbers for floats ("NaN",
// "Infinity", "-Infinity" for the non-finite ones), texts as they are, dates as "YYYY-MM-DD",
// booleans as -1 and 0, null for empty.
nlohmann::ordered_json ValueToJson(const Variant& value);

// The live value a variable of this type holds for a JSON value, or nullopt with the reason
// in *why when the value does not suit the type: its kind (number, text, date), an integer
// that is not whole or does not fit the size in bytes, a text longer than the size in
// characters, a float beyond single precision, a date that does not exist.
std::optional<Variant> ValueForType(const TypeInfoObj& type, const nlohmann::ordered_json& value,
                                    std::string* why);
// The same with the reason's wording.
std::optional<Variant> ValueForType(const TypeInfoObj& type, const nlohmann::ordered_json& value,
                                    Wording* why);
inline std::optional<Variant> ValueForType(const TypeInfoObj& type,
                                           const nlohmann::ordered_json& value, std::nullptr_t) {
  return ValueForType(type, value, static_cast<Wording*>(nullptr));
}

// A value typed on a command line: a number, or a text in double quotes (JSON string syntax,
// so "\"" and "\\" escape). Raises DataSetError for anything else.
nlohmann::ordered_json ParseValueText(const std::string& text);

// "NAME=VALUE" split at the first '='; raises DataSetError when there is none or NAME is empty.
std::pair<std::string, std::string> SplitAssignment(const std::string& text);

// The value variable `name` holds for a JSON value, checked for its type only (as a data set
// file is); raises DataSetError "NAME: ..." for an unknown variable or a value of the wrong
// type.
Variant ValueForVariable(Engine& engine, const std::string& name,
                         const nlohmann::ordered_json& value);

// A data set starts as the engine starts one: every variable whose description has a default
// value (and whose default fits its type) holds it. Values already held are replaced.
void ApplyDefaults(Engine& engine);

// ---------------------------------------------------------------- files

// Names of the registered variables, in registration order.
std::vector<std::string> VariableNames(const Engine& engine);
bool IsVariable(const Engine& engine, const std::string& name);

// The engine's values as data set text (variables in registration order). Raises DataSetError
// when a value could not be read back (so a file is never written that would not load).
std::string DataSetText(Engine& engine);

// Reads a data set into the engine: every value it holds replaces the engine's values. The
// file is checked whole first; on any error the engine's values are left as they were. Only a
// regular file of at most 16 MiB nested at most kMaxJsonDepth levels is read. Returns the
// text read.
std::string LoadDataSet(Engine& engine, const std::string& path);

// Writes the engine's values to `path` atomically: a temporary file in the same folder,
// flushed to disk and renamed over the old one (the file a symbolic link leads to, its
// permissions kept; a read-only file is refused). On failure the old file is untouched.
void SaveDataSet(Engine& engine, const std::string& path);
// The same, only when the text differs from `loaded` (what LoadDataSet returned): a command
// that changed nothing leaves the file untouched. True when the file was written.
bool SaveDataSet(Engine& engine, const std::string& path, const std::string& loaded);

// The atomic write used for data sets, for other files of the same kind.
void WriteFileAtomically(const std::string& path, const std::string& content);

// ---------------------------------------------------------------- changes

struct ValueChange {
  std::string name;
  Variant before;  // empty when the data set did not hold the variable
  Variant after;
};

// Values that differ between two states, variables in registration order first, then any
// other names in name order. Values compare by number where both are numbers, so a value
// rewritten with another integer width is not a change.
std::vector<ValueChange> Changes(const Engine& engine, const std::map<std::string, Variant>& before,
                                 const std::map<std::string, Variant>& after);
bool SameValue(const Variant& a, const Variant& b);

}  // namespace engine
