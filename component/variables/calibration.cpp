// Sensor calibration and measured-value variables. Rows not written yet.
#include "variables/variable_row.h"

namespace ktr::vars {

std::span<const VariableRow> CalibrationRows() { return {}; }

}  // namespace ktr::vars
