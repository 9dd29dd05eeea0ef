// The HART-IP message format, the same over TCP and UDP: an 8-byte header (version, message
// type, message id, status, sequence number, byte count) and a body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hartlink {

inline constexpr std::uint16_t kHartIpPort = 5094;
inline constexpr std::size_t kHartIpHeaderSize = 8;
// A message carries at most one HART frame.
inline constexpr std::size_t kHartIpMaxMessage = kHartIpHeaderSize + 264;

enum HartIpMessageType : std::uint8_t { kHipRequest = 0, kHipResponse = 1, kHipNak = 15 };
enum HartIpMessageId : std::uint8_t {
  kHipSessionInitiate = 0,
  kHipSessionClose = 1,
  kHipKeepAlive = 2,
  kHipPdu = 3,
};
enum HartIpStatus : std::uint8_t {
  kHipOk = 0,
  kHipInvalidSelection = 2,
  kHipTooLarge = 3,
  kHipTooFewBytes = 5,
  kHipSetToNearest = 8,  // a warning: the inactivity timer asked for was adjusted
  kHipVersionNotSupported = 14,
  kHipAllSessionsInUse = 15,
  // To a session initiate: "session already established"; to other requests: access
  // restricted (no session stands).
  kHipAccessRestricted = 16,
};

struct HartIpHeader {
  std::uint8_t version = 1;
  std::uint8_t type = kHipRequest;
  std::uint8_t id = kHipPdu;
  std::uint8_t status = kHipOk;
  std::uint16_t sequence = 0;
  std::uint16_t length = kHartIpHeaderSize;  // with the header
};

std::vector<std::uint8_t> EncodeHartIp(const HartIpHeader& header,
                                       const std::vector<std::uint8_t>& body);
HartIpHeader DecodeHartIpHeader(const std::uint8_t* bytes);
// Whether a header's byte count is one this side reads (8 to kHartIpMaxMessage).
bool HartIpLengthInBounds(const HartIpHeader& header);

// "all sessions in use", "invalid selection", ... ("status N" for others); some statuses mean
// one thing to a session initiate and another to other requests (message `id`).
std::string HartIpStatusText(std::uint8_t status, std::uint8_t id = kHipPdu);

}  // namespace hartlink
