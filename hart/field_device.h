// A field device as the wire sees it: a request frame goes in, the reply frame comes out.
// Links that serve a device (in process, behind a HART-IP server) hold one of these and never
// need to know which device it is.
#pragma once

#include "hart/wire.h"

namespace hart {

class FieldDevice {
 public:
  virtual ~FieldDevice() = default;
  // The reply frame to one request frame; empty when the device stays silent (the frame is
  // not for it, or too damaged to answer). Safe to call from several threads.
  virtual Bytes Handle(const Bytes& request) = 0;
};

}  // namespace hart
