// Output, alarm and loop variables. Rows not written yet.
#include "variables/variable_row.h"

namespace ktr::vars {

std::span<const VariableRow> OutputRows() { return {}; }

}  // namespace ktr::vars
