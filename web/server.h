// `hartdd serve`: the configuration page and its JSON API over HTTP.
#pragma once

#include <string>
#include <vector>

namespace web {

struct ServeOptions {
  std::string listen = "127.0.0.1:8080";  // HOST:PORT; port 0 picks a free one
  std::string datasets = ".";             // the folder whose data sets are served
  std::vector<std::string> devices;       // transmitter addresses (sim, hart-ip://HOST:PORT)
  std::string scan;                       // "FIRST-LAST": the polling addresses to scan each
                                          // device address over; empty: polling address 0 only
  std::string token;                      // required on every request when not empty
  std::string library;                    // the component library
};

// Serves until SIGINT or SIGTERM. The first line printed is "serving on http://HOST:PORT/"; a
// scan is made before it, its progress and findings told on stderr.
int Serve(const ServeOptions& options);

}  // namespace web
