#include "cli/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace hartdd {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_signal = 0;
struct sigaction g_previous[3];

void Say(const char* text, std::size_t size) {
  // Nothing to do when standard error is gone (a closed terminal after SIGHUP).
  [[maybe_unused]] const ssize_t n = ::write(2, text, size);
}

// Only async-signal-safe calls here.
extern "C" void OnSignal(int signal) {
  if (g_signal != 0) {
    static const char again[] =
        "hartdd: already stopping: the closing steps run to their end first (a few seconds at "
        "most)\n";
    Say(again, sizeof again - 1);
    return;
  }
  g_signal = signal;
  static const char interrupt[] = "hartdd: SIGINT: stopping after the current exchange\n";
  static const char terminate[] = "hartdd: SIGTERM: stopping after the current exchange\n";
  static const char hangup[] = "hartdd: SIGHUP: stopping after the current exchange\n";
  switch (signal) {
    case SIGINT:
      Say(interrupt, sizeof interrupt - 1);
      break;
    case SIGTERM:
      Say(terminate, sizeof terminate - 1);
      break;
    default:
      Say(hangup, sizeof hangup - 1);
      break;
  }
}

}  // namespace

StopOnSignals::StopOnSignals() {
  g_signal = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
}

StopOnSignals::~StopOnSignals() {
  for (std::size_t i = 0; i < 3; ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

bool StopOnSignals::Requested() { return g_signal != 0; }

std::string StopOnSignals::SignalName() {
  switch (g_signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "";
  }
}

int StopOnSignals::ExitStatus() { return g_signal == 0 ? 0 : 128 + g_signal; }

}  // namespace hartdd
