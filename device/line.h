// Several transmitters on one pair of wires (multidrop): every request frame reaches each of
// them, and the line carries back what they answer. A link of any kind (in process, behind a
// HART-IP server, a serial line) serves the line as it serves a single device.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "device/ktr520.h"
#include "hart/field_device.h"

namespace device {

class SharedLine : public hart::FieldDevice {
 public:
  explicit SharedLine(std::vector<std::shared_ptr<hart::FieldDevice>> devices);
  // The one answer to a request; empty when nobody answers, and when two answer at once (on a
  // real line their signals collide and the master hears noise).
  hart::Bytes Handle(const hart::Bytes& request) override;
  // The answer with the preambles of the transmitter that gave it.
  hart::LineReply HandleOnLine(const hart::Bytes& request) override;

 private:
  std::vector<std::shared_ptr<hart::FieldDevice>> devices_;
};

// The most transmitters a line holds: polling addresses 0 to 15.
inline constexpr std::size_t kMaxLineDevices = 16;

// `count` factory transmitters set up for one line: polling addresses 0 to count - 1, device ids
// 1 to count, tags KTR520 (address 0), then KTR-01, KTR-02, ...; all but the one at address 0 in
// multidrop, their loop current fixed. Raises DeviceError for a count of 0 or past
// kMaxLineDevices.
std::vector<std::shared_ptr<Ktr520>> LineOfTransmitters(std::size_t count);
// The tag LineOfTransmitters gives the transmitter at `pollingAddress`.
std::string LineTag(std::size_t pollingAddress);

}  // namespace device
