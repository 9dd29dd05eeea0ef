// A field device as the wire sees it: a request frame goes in, the reply frame comes out.
// Links that serve a device (in process, behind a HART-IP server) hold one of these and never
// need to know which device it is.
#pragma once

#include <cstddef>

#include "hart/wire.h"

namespace hart {

// A reply as it goes on a serial line: the frame and the preambles before it.
struct LineReply {
  Bytes frame;  // empty: no answer
  std::size_t preambles = kDefaultPreambles;
};

class FieldDevice {
 public:
  virtual ~FieldDevice() = default;
  // The reply frame to one request frame; empty when the device stays silent (the frame is
  // not for it, or too damaged to answer). Safe to call from several threads.
  virtual Bytes Handle(const Bytes& request) = 0;
  // The same, with the preambles the device sends before its reply on a serial line.
  virtual LineReply HandleOnLine(const Bytes& request) { return {Handle(request)}; }
};

}  // namespace hart
