// A HART master on a serial line: an FSK modem on a serial port (USB or RS-232), clipped onto
// the loop, with one transmitter or several (multidrop) on it. Requests go out with their
// preambles at 1200 bit/s, 8 data bits, odd parity, 1 stop bit; the answer is picked out of
// what the line carries (the master's own echo, another master's traffic, burst frames and
// noise are passed over), and a request without an answer, or with a garbled one, is sent
// again after the master's wait, up to the retries allowed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "hart/frame_receiver.h"
#include "hart/wire.h"
#include "link/frame_link.h"
#include "link/line_timing.h"

namespace hartlink {

struct SerialOptions {
  std::string path;  // the serial port, e.g. /dev/ttyUSB0
  // Key the modem's carrier with RTS while sending (modems that need it); off by default.
  bool rtsKeying = false;
  bool primaryMaster = true;
  // The answer must begin within this time once the request has gone out (the slave time-out
  // as a computer sees it through a modem and a USB adapter).
  std::chrono::milliseconds replyTimeout{300};
  // Sent again this many times when the answer does not come or comes garbled.
  int retries = 3;
  // Each step of the data link (requests, answers, what was passed over, retries), one line a
  // step; nothing when empty.
  std::function<void(const std::string&)> trace;
};

// The options of "serial:PATH" and "serial:PATH?rts=1&master=secondary&timeout=MS&retries=N&
// trace=1"; raises LinkError for anything else.
SerialOptions ParseSerialAddress(const std::string& address);
inline constexpr const char* kSerialAddressForm =
    "serial:PATH[?rts=0|1&master=primary|secondary&timeout=MS&retries=0-3&trace=0|1]";

// What the line carried for the exchanges so far.
struct LineStatistics {
  std::size_t exchanges = 0;      // requests answered
  std::size_t retries = 0;        // requests sent again
  std::size_t bytesSent = 0;      // request frames with their preambles, retries included
  std::size_t bytesReceived = 0;  // answer frames with their preambles
};

// What a master waiting for the answer to `request` makes of a frame heard on the line.
enum class Heard {
  kAnswer,   // the answer
  kIgnored,  // not for this master: `why` says what it was
  kGarbled,  // meant as an answer but damaged: `why` says how
};
Heard Judge(const hart::Frame& request, const hart::ReceivedFrame& frame, std::string* why);

// True for commands that only read (the universal and common-practice reads): a garbled
// answer to any other may hide a write the transmitter carried out.
bool OnlyReads(std::uint8_t command);

class SerialLink : public FrameLink {
 public:
  // Opens and sets up the port (locked against other programs); raises LinkError with the
  // reason when that fails.
  explicit SerialLink(SerialOptions options);
  ~SerialLink() override;
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  // Raises NoReply when no answer came after the retries (a garbled answer included), naming
  // the reply timeout and the retries; LinkError when the port fails.
  std::vector<std::uint8_t> Exchange(const std::vector<std::uint8_t>& request) override;

  LineStatistics Statistics() const;
  // The preambles a request to `address` goes out with: what the device asked for in its
  // answer to command 0, 11 or 21, at least kDefaultPreambles until then.
  std::size_t RequestPreambles(const hart::Bytes& address) const;

 private:
  struct Outcome {
    bool answered = false;
    hart::Bytes answer;
    std::size_t preambles = 0;
    bool garbled = false;
    std::string why;
  };
  void Trace(const std::string& line) const;
  void Send(const hart::Bytes& wire);
  Outcome Await(const hart::Frame& request, std::size_t requestCharacters);
  void Learn(const hart::Frame& request, const hart::Frame& answer);
  [[noreturn]] void Fail(const std::string& why) const;

  SerialOptions options_;
  std::string where_;
  int fd_ = -1;
  hart::FrameReceiver receiver_;
  std::map<hart::Bytes, std::size_t> preambles_;  // by address, master and burst bits cleared
  LineStatistics stats_;
  mutable std::mutex mutex_;
};

}  // namespace hartlink
