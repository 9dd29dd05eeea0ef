// Online work stops safely on SIGINT, SIGTERM and SIGHUP. While a StopOnSignals lives, the
// first of them only asks the work to stop: the exchange under way finishes and the closing
// steps run (the transmitter locked again, values read back), then the command ends with
// 128 + the signal's number. Further signals are ignored with a one-line notice.
#pragma once

#include <string>

namespace hartdd {

class StopOnSignals {
 public:
  StopOnSignals();   // installs the handlers
  ~StopOnSignals();  // puts the previous ones back
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

  // A signal came; what the engine's transfer asks between commands.
  static bool Requested();
  // "SIGINT", "SIGTERM" or "SIGHUP"; "" when none came.
  static std::string SignalName();
  // 128 + the signal's number (130, 143, 129).
  static int ExitStatus();
};

}  // namespace hartdd
