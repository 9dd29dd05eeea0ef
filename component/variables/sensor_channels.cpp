// Sensor channel configuration variables. Rows not written yet.
#include "variables/variable_row.h"

namespace ktr::vars {

std::span<const VariableRow> SensorChannelRows() { return {}; }

}  // namespace ktr::vars
