// Local, storage and control variables: the local copies that make up the primary-variable
// collection, the snapshot copies of the configuration, the download working values and the
// engine's connection settings.
#include "variables/variable_row.h"

namespace ktr::vars {

namespace {

constexpr EnumRow kPvUnitItems[] = {Copied(32, "units_code"), Copied(33, "units_code"),
                                    Copied(34, "units_code"), Copied(35, "units_code"),
                                    Copied(36, "units_code"), Copied(37, "units_code")};

constexpr TypeDesc kFloat{.code = TypeCode::Float};

constexpr VariableRow kRows[] = {
    {.name = "loc_pv_value",
     .label = "pv_value",
     .classes = kDevice,
     .write = ReadOnly,
     .type = kFloat},
    {.name = "loc_pv_unit",
     .label = "pv_unit",
     .classes = kDevice,
     .write = ReadWrite,
     .type = {.code = TypeCode::Enumerated, .size = 1, .defaultValue = 37, .items = kPvUnitItems}},
};

}  // namespace

std::span<const VariableRow> LocalRows() { return kRows; }

}  // namespace ktr::vars
