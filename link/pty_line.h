// A field device (the simulated transmitter, or a line of them) behind a pseudo-terminal, as
// if it hung on a HART line: a master opens the terminal's path as it would a modem's serial
// port. Each character takes 11 bits at the line's bit rate, the request is heard when its
// last character would have arrived, the answer begins after the device's turnaround time
// and goes out with the preambles the device asks for, character by character.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "hart/field_device.h"
#include "hart/frame_receiver.h"

namespace hartlink {

struct PtyLineOptions {
  // Bits a second on the line; 0: no timing at all (answers as fast as they come).
  int bitRate = 1200;
  // From the end of the request to the first preamble of the answer (20 bit times at 1200
  // bit/s, well inside the slave time-out of 28).
  std::chrono::microseconds turnaround{16667};
};

class PtyLine {
 public:
  // Opens the pseudo-terminal and serves `device` on it until Stop(); raises LinkError when
  // no pseudo-terminal can be had.
  explicit PtyLine(std::shared_ptr<hart::FieldDevice> device, PtyLineOptions options = {});
  ~PtyLine();
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  // The path a master opens: /dev/pts/N.
  const std::string& Path() const { return path_; }
  // Stops serving and closes the terminal. Idempotent.
  void Stop();
  // Requests answered so far.
  std::size_t Answered() const { return answered_; }

 private:
  void Serve();
  // Waits until `when`; false when Stop() came first.
  bool WaitUntil(std::chrono::steady_clock::time_point when);
  void Answer(const hart::ReceivedFrame& request, std::chrono::steady_clock::time_point heardAt);

  std::shared_ptr<hart::FieldDevice> device_;
  PtyLineOptions options_;
  int master_ = -1;
  int slave_ = -1;  // held open so the line stays up between masters
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::string path_;
  hart::FrameReceiver receiver_;
  std::chrono::steady_clock::time_point lineFree_;  // when what is on the line has ended
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> answered_{0};
  std::thread thread_;
};

}  // namespace hartlink
