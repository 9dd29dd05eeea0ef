/*
 * Builds and parses HART-IP messages and names their status codes. EncodeHartIp writes the 8-byte
 * header and then the body; DecodeHartIpHeader reads the same 8 bytes back. HartIpLengthInBounds
 * is what readers check before they trust a decoded byte count.
 */
#include "link/hart_ip_message.h"

#include "hart/wire.h"

namespace hartlink {

std::vector<std::uint8_t> EncodeHartIp(const HartIpHeader& header,
                                       const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> out{header.version, header.type, header.id, header.status};
  hart::AppendUnsigned(out, header.sequence, 2);
  // The byte count is taken from the body size and includes the header, not header.length: a
  // 5-byte body gives 13.
  hart::AppendUnsigned(out, static_cast<std::uint32_t>(kHartIpHeaderSize + body.size()), 2);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// b must point to at least kHartIpHeaderSize bytes.
HartIpHeader DecodeHartIpHeader(const std::uint8_t* b) {
  HartIpHeader h;
  h.version = b[0];
  h.type = b[1];
  h.id = b[2];
  h.status = b[3];
  h.sequence = static_cast<std::uint16_t>(hart::ReadUnsigned(b + 4, 2));
  h.length = static_cast<std::uint16_t>(hart::ReadUnsigned(b + 6, 2));
  return h;
}

bool HartIpLengthInBounds(const HartIpHeader& header) {
  return header.length >= kHartIpHeaderSize && header.length <= kHartIpMaxMessage;
}

std::string HartIpStatusText(std::uint8_t status, std::uint8_t id) {
  switch (status) {
    case kHipInvalidSelection:
      return "invalid selection";
    case kHipTooLarge:
      return "message too large";
    case kHipTooFewBytes:
      return "too few data bytes";
    case kHipSetToNearest:
      return "set to nearest possible value";
    case kHipAccessRestricted:
      // One status code reads differently depending on whether it answers a session initiate.
      return id == kHipSessionInitiate ? "session already established"
                                       : "access restricted (no session)";
    case kHipVersionNotSupported:
      return "version not supported";
    case kHipAllSessionsInUse:
      return "all sessions in use";
    default:
      return "status " + std::to_string(status);
  }
}

}  // namespace hartlink
