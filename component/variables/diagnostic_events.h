// The device's diagnostic events, listed once and shown by two enumerations: the status
// information of command 231 and the last diagnostic event.
#pragma once

#include "variables/variable_row.h"

namespace ktr::vars {

// StatusInformation_command231: 61 items valued by the command-231 code of each event.
void StatusInformationItems(const Context& ctx, EnumSink& out);
// Last_Diagnostic1: 59 items valued by the event number, the sensor events lettered by PV_Mode.
void LastDiagnosticItems(const Context& ctx, EnumSink& out);

}  // namespace ktr::vars
