// hartdd device: the simulated transmitter as a HART-IP server.
#include <signal.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "cli/common.h"
#include "cli/device_address.h"
#include "link/hart_ip.h"

namespace hartdd {

namespace {

struct DeviceOptions {
  std::string listen = "127.0.0.1:5094";
  std::string stateFile;
  int answerDelay = 0;
  int devices = 1;
};

// Each answer held back for a while, as on a slow line.
class SlowDevice : public hart::FieldDevice {
 public:
  SlowDevice(std::shared_ptr<hart::FieldDevice> device, std::chrono::milliseconds delay)
      : device_(std::move(device)), delay_(delay) {}
  hart::Bytes Handle(const hart::Bytes& request) override {
    std::this_thread::sleep_for(delay_);
    return device_->Handle(request);
  }

 private:
  std::shared_ptr<hart::FieldDevice> device_;
  std::chrono::milliseconds delay_;
};

int DeviceCommand(const DeviceOptions& o) {
  const std::string& stateFile = o.stateFile;
  const auto [host, port] = HostAndPort(o.listen);
  SimulatedTransmitter transmitter(stateFile, o.devices);
  // A client or a reader of the output that goes away must not end the server.
  ::signal(SIGPIPE, SIG_IGN);
  // The server's threads inherit the blocked signals; this thread waits for them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  hartlink::HartIpServerOptions options;
  options.bindAddress = host;
  options.port = port;
  std::shared_ptr<hart::FieldDevice> device = transmitter.device();
  if (o.answerDelay > 0) {
    device = std::make_shared<SlowDevice>(device, std::chrono::milliseconds(o.answerDelay));
  }
  hartlink::HartIpServer server(device, options);
  std::cout << "listening on " << host << ":" << server.Port() << std::endl;
  int signal = 0;
  sigwait(&stop, &signal);
  server.Stop();
  transmitter.Keep();
  std::cout << "stopped" << (stateFile.empty() ? "" : ", state saved to " + stateFile) << std::endl;
  return 0;
}

}  // namespace

void AddDeviceCommand(Cli& cli) {
  auto o = std::make_shared<DeviceOptions>();
  auto* device = cli.Add(
      "device",
      "the simulated transmitter as a HART-IP server, over TCP and UDP on one port, until SIGINT "
      "or SIGTERM; the first line printed is \"listening on HOST:PORT\" (port 0 picks a free "
      "port)",
      [o] { return DeviceCommand(*o); });
  device->add_option("--listen", o->listen,
                     "HOST:PORT to listen on, TCP and UDP (default 127.0.0.1:5094)");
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
