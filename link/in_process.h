// A field device in the same process (the simulated transmitter), reached through its bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hart/field_device.h"
#include "link/frame_link.h"

namespace hartlink {

class InProcessLink : public FrameLink {
 public:
  explicit InProcessLink(std::shared_ptr<hart::FieldDevice> device);
  std::vector<std::uint8_t> Exchange(const std::vector<std::uint8_t>& request) override;

 private:
  std::shared_ptr<hart::FieldDevice> device_;
};

}  // namespace hartlink
