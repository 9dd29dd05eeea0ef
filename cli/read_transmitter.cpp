/*
 * Uploads a transmitter's values into a fresh engine opened from the component library, for
 * comparing or reporting.
 */
#include "cli/read_transmitter.h"

#include "cli/device_address.h"
#include "engine/transfer.h"

namespace hartdd {

ReadTransmitter Read(const std::string& library, const std::string& address,
                     const engine::HartLinkOptions& link) {
  ReadTransmitter r{Open(library), {}};
  auto& e = *r.host.engine;
  engine::ApplyDefaults(e);
  e.SetValue(kOnlineMode, host::Variant(std::int32_t{0}));
  Connection connection(address);
  engine::TransferSummary summary;
  {
    // The Transfer ends with this scope, before connection.Keep() is called.
    engine::Transfer transfer(e, connection.frames(), link);
    summary = transfer.Upload();
  }
  connection.Keep();
  if (!summary.ok) {
    // The abort message is used when an abort code is set, else the plain error.
    throw std::runtime_error("reading " + address + " stopped: " +
                             (summary.abortCode != 0 ? summary.abortMessage : summary.error));
  }
  r.unread.insert(summary.notCarried.begin(), summary.notCarried.end());
  return r;
}

}  // namespace hartdd
