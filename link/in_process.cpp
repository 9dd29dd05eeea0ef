/*
 * Hands each request straight to a field device in the same process and returns its reply, raising
 * NoReply when the device gives back nothing.
 */
#include "link/in_process.h"

namespace hartlink {

InProcessLink::InProcessLink(std::shared_ptr<hart::FieldDevice> device)
    : device_(std::move(device)) {
  if (!device_) throw LinkError("in-process link: no device");
}

std::vector<std::uint8_t> InProcessLink::Exchange(const std::vector<std::uint8_t>& request) {
  auto reply = device_->Handle(request);
  if (reply.empty()) throw NoReply("in-process link: no reply from the device");
  return reply;
}

}  // namespace hartlink
