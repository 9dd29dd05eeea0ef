// Display, diagnostic and identification variables. Rows not written yet.
#include "variables/variable_row.h"

namespace ktr::vars {

std::span<const VariableRow> DisplayRows() { return {}; }

}  // namespace ktr::vars
