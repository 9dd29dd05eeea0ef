// hartdd serve: the configuration page in a browser.
#include "cli/common.h"
#include "cli/device_address.h"
#include "web/server.h"

namespace hartdd {

// The options are bound directly into one shared web::ServeOptions, which web::Serve receives when
// the subcommand runs.
void AddServeCommand(Cli& cli) {
  auto o = std::make_shared<web::ServeOptions>();
  std::string& library = cli.library();
  auto* serve = cli.Add(
      "serve",
      "the configuration page and its JSON API over HTTP, until SIGINT or SIGTERM (work under "
      "way stops after its closing steps, as the command line's does): the data sets of a "
      "folder and the transmitters named with --device (or found on them with --scan), their "
      "offline and online menus as the "
      "component computes them, edits checked as `hartdd set` checks them, live values with a "
      "trend, methods as dialogs, upload, download (the transmitter identified first) and "
      "compare; the first line printed is \"serving on http://HOST:PORT/\" (port 0 picks a "
      "free port)",
      [o, &library] {
        // The library path is copied at run time, not at registration, because the referenced
        // string is only filled when the command line is parsed.
        o->library = library;
        return web::Serve(*o);
      });
  AddLibrary(serve, library);
  serve->add_option("--listen", o->listen,
                    "HOST:PORT to listen on (default 127.0.0.1:8080); an address other than "
                    "loopback requires a token: --token, or one generated and printed at start");
  // The folder of served data set files; an empty value means the current directory, as the help
  // text states.
  serve->add_option("--datasets", o->datasets,
                    "the folder whose data set files (*.json) are served (default: the current "
                    "one); no path outside it is reachable");
  // The returned option is kept so that --scan can be made to depend on it.
  auto* device = serve->add_option("--device", o->devices,
                                   "ADDR: a transmitter to offer, at polling address 0 (" +
                                       std::string(kAddressForms) +
                                       "), or ADDR#N: the one at polling address N of that "
                                       "line; may be repeated");
  // expected(0, 1) lets --scan appear with or without a range, and needs(device) makes the parser
  // reject --scan when no --device is given.
  serve
      ->add_option("--scan", o->scan,
                   "[FIRST-LAST]: before serving, scan every --device line at these polling "
                   "addresses (default 0-15) as `hartdd scan` does and offer each transmitter "
                   "found, shown with its tag and its polling address (requests name it "
                   "\"ADDR#N\", or ADDR at polling address 0); progress on stderr, an "
                   "address nobody answers costs its reply timeout (2 s over HART-IP)")
      ->expected(0, 1)
      ->default_str("0-15")
      ->needs(device);
  // The token is needed when --listen names an address other than loopback, either given here or
  // generated at start.
  serve->add_option("--token", o->token,
                    "a secret every request must carry (the page keeps it once opened with "
                    "?token=TOKEN; other clients send \"Authorization: Bearer TOKEN\")");
}

}  // namespace hartdd
