// Offline edits as the engine makes them: a proposed value is checked against the variable's
// current description (handling, type and size, range, enumeration, packed ASCII length and
// character set), then written, then the variable's post-edit actions run in list order.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/dataset.h"
#include "engine/engine.h"
#include "engine/wording.h"

namespace engine {

// An edit the description does not allow. The message is one line naming the variable; the
// wording beside it lets a host say it in another language.
class EditRejected : public std::runtime_error, public Worded {
 public:
  explicit EditRejected(const std::string& message) : std::runtime_error(message) {}
  explicit EditRejected(const Wording& wording)
      : std::runtime_error(English(wording)), Worded(wording) {}
};

// Checks a proposed value against the current description of variable `name` and returns the
// value to store (packed ASCII upper-cased as the device keeps it). Raises EditRejected.
Variant CheckEdit(Engine& engine, const std::string& name, const nlohmann::ordered_json& value);

struct EditOutcome {
  RunRecord run;                     // what the post-edit actions did
  std::vector<ValueChange> changed;  // every value that changed, the edited one included
};

// CheckEdit, then the edit with its post-edit actions. Raises EditRejected before anything
// is written when the value does not fit.
EditOutcome OfflineEdit(Engine& engine, const std::string& name,
                        const nlohmann::ordered_json& value);

}  // namespace engine
