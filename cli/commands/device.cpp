// hartdd device: the simulated transmitter as a HART-IP server, or behind a pseudo-terminal as
// on a HART line.
#include <signal.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "cli/common.h"
#include "cli/device_address.h"
#include "link/hart_ip.h"
#include "link/line_timing.h"
#include "link/pty_line.h"

namespace hartdd {

namespace {

struct DeviceOptions {
  std::string listen = "127.0.0.1:5094";
  bool pty = false;
  std::optional<int> lineRate;  // none: 1200 on the pseudo-terminal, no timing on HART-IP
  std::string stateFile;
  int answerDelay = 0;
  int devices = 1;
};

// Each answer held back for a while, as on a slow line.
class SlowDevice : public hart::FieldDevice {
 public:
  // Wraps another device and sleeps for `delay` before passing each request on.
  SlowDevice(std::shared_ptr<hart::FieldDevice> device, std::chrono::microseconds delay)
      : device_(std::move(device)), delay_(delay) {}
  // Handle goes through the virtual HandleOnLine, so both entry points get the delay and any
  // subclass's timing.
  hart::Bytes Handle(const hart::Bytes& request) override { return HandleOnLine(request).frame; }
  hart::LineReply HandleOnLine(const hart::Bytes& request) override {
    // The sleep comes before the wrapped device handles the request, so the delay adds to its
    // handling time.
    std::this_thread::sleep_for(delay_);
    return device_->HandleOnLine(request);
  }

 protected:
  std::shared_ptr<hart::FieldDevice> device_;
  std::chrono::microseconds delay_;
};

// Behind HART-IP, a transmitter on a serial line of `bitRate` bit/s, as a gateway would reach
// it: each answer comes when the request and the answer would have crossed the line.
class LineBehindGateway : public SlowDevice {
 public:
  // The base delay is the turnaround of a default-configured pseudo-terminal line; it is added
  // after the line time below.
  LineBehindGateway(std::shared_ptr<hart::FieldDevice> device, int bitRate)
      : SlowDevice(std::move(device), hartlink::PtyLineOptions{}.turnaround), bitRate_(bitRate) {}
  hart::LineReply HandleOnLine(const hart::Bytes& request) override {
    // The clock starts before the device is asked, so its own handling time is absorbed into the
    // line time rather than added to it.
    const auto start = std::chrono::steady_clock::now();
    hart::LineReply reply = device_->HandleOnLine(request);
    // Worked example: a 12-byte request and a 30-byte reply with 5 preambles give
    // kDefaultPreambles + 12 + 35 characters. When there is no reply frame, only the request is
    // counted.
    std::size_t characters = hart::kDefaultPreambles + request.size();
    if (!reply.frame.empty()) characters += reply.preambles + reply.frame.size();
    // sleep_until uses an absolute deadline, so when handling took longer than line time plus
    // turnaround, the answer goes out at once.
    std::this_thread::sleep_until(start + hartlink::LineTime(characters, bitRate_) + delay_);
    return reply;
  }

 private:
  int bitRate_;
};

int DeviceCommand(const DeviceOptions& o) {
  const std::string& stateFile = o.stateFile;
  std::string host;
  std::uint16_t port = 0;
  // Host and port are parsed only for HART-IP; with --pty the --listen value is not used.
  if (!o.pty) std::tie(host, port) = HostAndPort(o.listen);
  SimulatedTransmitter transmitter(stateFile, o.devices);
  // A client or a reader of the output that goes away must not end the server.
  ::signal(SIGPIPE, SIG_IGN);
  // The server's threads inherit the blocked signals; this thread waits for them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // This must happen before the line or server is created, so their threads inherit the mask and
  // SIGINT/SIGTERM reach only the sigwait calls below instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  std::shared_ptr<hart::FieldDevice> device = transmitter.device();
  // With both options set, this SlowDevice ends up inside the LineBehindGateway wrapper. Its sleep
  // then falls inside the measured interval, and the answer comes after the later of the two:
  // answer delay plus handling, or line time plus turnaround.
  if (o.answerDelay > 0) {
    device = std::make_shared<SlowDevice>(device, std::chrono::milliseconds(o.answerDelay));
  }
  int signal = 0;
  if (o.pty) {
    hartlink::PtyLineOptions options;
    // Unset means kHartBitRate; an explicit 0 is passed on as given.
    options.bitRate = o.lineRate.value_or(hartlink::kHartBitRate);
    hartlink::PtyLine line(device, options);
    std::cout << "listening on serial:" << line.Path() << std::endl;
    sigwait(&stop, &signal);
    line.Stop();
  } else {
    // On HART-IP, line timing is added only for an explicit rate above 0.
    if (o.lineRate.value_or(0) > 0)
      device = std::make_shared<LineBehindGateway>(device, *o.lineRate);
    hartlink::HartIpServerOptions options;
    options.bindAddress = host;
    options.port = port;
    hartlink::HartIpServer server(device, options);
    // server.Port() is printed rather than the requested port, so a request for port 0 reports the
    // port actually bound.
    std::cout << "listening on " << host << ":" << server.Port() << std::endl;
    sigwait(&stop, &signal);
    server.Stop();
  }
  // Kept only after the line or server has stopped, so no request is handled while the state is
  // saved.
  transmitter.Keep();
  std::cout << "stopped" << (stateFile.empty() ? "" : ", state saved to " + stateFile) << std::endl;
  return 0;
}

}  // namespace

void AddDeviceCommand(Cli& cli) {
  auto o = std::make_shared<DeviceOptions>();
  auto* device = cli.Add(
      "device",
      "the simulated transmitter as a HART-IP server, over TCP and UDP on one port, or with --pty "
      "behind a pseudo-terminal as on a HART line, until SIGINT or SIGTERM; the first line "
      "printed is \"listening on HOST:PORT\" (port 0 picks a free port) or \"listening on "
      "serial:/dev/pts/N\"",
      [o] { return DeviceCommand(*o); });
  auto* listen = device->add_option("--listen", o->listen,
                                    "HOST:PORT to listen on, TCP and UDP (default 127.0.0.1:5094)");
  device
      ->add_flag("--pty", o->pty,
                 "serve on a new pseudo-terminal instead, as a transmitter on a serial line: "
                 "reach it with --device serial:/dev/pts/N")
      ->excludes(listen);
  device
      ->add_option("--line-rate", o->lineRate,
                   "N: the line's bit rate, 11 bits a character, the answer after the "
                   "transmitter's turnaround and its response preambles (default 1200 with "
                   "--pty; 0: no timing, for tests); with --listen each answer comes when it "
                   "would have crossed such a line (default: at once)")
      ->check(CLI::Range(0, 115200));
  device->add_option("--state", o->stateFile,
                     "load the transmitter's state from this file (when it exists) and save it "
                     "there on exit");
  device
      ->add_option("--answer-delay", o->answerDelay,
                   "MS: hold each answer back this many milliseconds, as a slow line would "
                   "(to try stopping a transfer half-way)")
      ->check(CLI::Range(0, 10000));
  device
      ->add_option("--devices", o->devices,
                   "N transmitters sharing one line (multidrop): polling addresses 0 to N-1, "
                   "device ids 1 to N, tags KTR520, KTR-01, KTR-02, ...; all but the one at "
                   "address 0 with their loop current fixed at 4 mA (default 1; not with "
                   "--state)")
      ->check(CLI::Range(1, MaxSimulatedDevices()));
}

}  // namespace hartdd
