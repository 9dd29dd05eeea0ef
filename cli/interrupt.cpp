/*
 * Installs one handler for SIGINT, SIGTERM and SIGHUP. The first signal is recorded in g_signal
 * and answered with its notice; later ones get only the "already stopping" line. The constructor
 * builds the notices in the run's language before the handlers go in, because the handler only
 * writes bytes prepared in advance. The previous handlers are saved in g_previous and put back by
 * the destructor, by the same index as kSignals.
 */
#include "cli/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "cli/messages.h"

namespace hartdd {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// 0 while no signal came, otherwise the number of the first one; Requested, SignalName and
// ExitStatus all read it.
volatile std::sig_atomic_t g_signal = 0;
// g_previous[i] holds the handler that was in place for kSignals[i].
struct sigaction g_previous[3];

// The notices in the run's language, written before the handlers are installed; the handler
// only reads them.
std::string g_stopping[3];
std::string g_again;

void Write(const std::string& text) {
  // Nothing to do when standard error is gone (a closed terminal after SIGHUP).
  [[maybe_unused]] const ssize_t n = ::write(2, text.data(), text.size());
}

// Only async-signal-safe calls here.
extern "C" void OnSignal(int signal) {
  // Once a signal is recorded, later ones leave it as it is, so the exit status stays that of the
  // first.
  if (g_signal != 0) {
    Write(g_again);
    return;
  }
  g_signal = signal;
  switch (signal) {
    case SIGINT:
      Write(g_stopping[0]);
      break;
    case SIGTERM:
      Write(g_stopping[1]);
      break;
    // Only SIGHUP reaches here, since the handler is installed for the three signals alone.
    default:
      Write(g_stopping[2]);
      break;
  }
}

}  // namespace

StopOnSignals::StopOnSignals() {
  // Reset so each StopOnSignals starts with no signal recorded.
  g_signal = 0;
  const char* names[] = {"SIGINT", "SIGTERM", "SIGHUP"};
  for (std::size_t i = 0; i < 3; ++i) {
    g_stopping[i] = "hartdd: " + Say("%s: stopping after the current exchange", {names[i]}) + "\n";
  }
  g_again = "hartdd: " +
            Say("already stopping: the closing steps run to their end first (a few seconds at "
                "most)") +
            "\n";
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets a system call the signal interrupted resume instead of failing with EINTR, so
  // the exchange under way can finish.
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

// For example SIGINT, number 2, gives 130.
int StopOnSignals::ExitStatus() { return g_signal == 0 ? 0 : 128 + g_signal; }

}  // namespace hartdd
