// HART universal and common-practice variables. Rows not written yet.
#include "variables/variable_row.h"

namespace ktr::vars {

std::span<const VariableRow> UniversalRows() { return {}; }

}  // namespace ktr::vars
