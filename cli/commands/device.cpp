// hartdd device: the simulated transmitter as a HART-IP server.
#include <signal.h>

#include <iostream>

#include "cli/common.h"
#include "cli/device_address.h"
#include "link/hart_ip.h"

namespace hartdd {

namespace {

struct DeviceOptions {
  std::string listen = "127.0.0.1:5094";
  std::string stateFile;
};

int DeviceCommand(const std::string& listen, const std::string& stateFile) {
  const auto [host, port] = HostAndPort(listen);
  SimulatedTransmitter transmitter(stateFile);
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
  hartlink::HartIpServer server(transmitter.device(), options);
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
      "the simulated transmitter as a HART-IP server, until SIGINT or SIGTERM; the first line "
      "printed is \"listening on HOST:PORT\" (port 0 picks a free port)",
      [o] { return DeviceCommand(o->listen, o->stateFile); });
  device->add_option("--listen", o->listen, "HOST:PORT to listen on (default 127.0.0.1:5094)");
  device->add_option("--state", o->stateFile,
                     "load the transmitter's state from this file (when it exists) and save it "
                     "there on exit");
}

}  // namespace hartdd
