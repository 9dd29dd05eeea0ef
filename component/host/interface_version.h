// The version of the host interfaces (host/interfaces.h and the headers it pulls in).
#pragma once

namespace host {

// The type library version a component registers for its classes and default interfaces. The
// interface ids belong to it; a host built against other ids gets "no interface" from the
// class factory.
inline constexpr const char* kInterfaceVersion = "1.0";

}  // namespace host
