/*
 * Runs the configuration page's HTTP server. Every request first passes a gate that checks the
 * Host and Origin headers and, when a token is set, the token. Methods, transfers and compares
 * answer with event streams, other /api paths go to Api::Handle as JSON, and / and /static/ serve
 * built-in assets. SIGINT and SIGTERM are blocked before any server thread starts, so only the
 * main thread takes them, through sigwait. On the first signal the API is told to stop and event
 * streams get up to thirty seconds to end; then the server stops and its listener thread is
 * joined.
 */
#include "web/server.h"

#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

#include "cli/device_address.h"
#include "cli/scan_line.h"
#include "web/api.h"
#include "web/assets.h"

namespace web {

namespace {

bool IsLoopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// Sixteen bytes from /dev/urandom become 32 lowercase hex digits, high nibble first (a byte 0xa7
// gives "a7"); a short read throws instead of returning a token.
std::string RandomToken() {
  std::ifstream random("/dev/urandom", std::ios::binary);
  unsigned char bytes[16] = {};
  random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  if (!random) throw std::runtime_error("cannot read /dev/urandom for a token");
  std::string token;
  for (unsigned char b : bytes) {
    static const char* hex = "0123456789abcdef";
    token += hex[b >> 4];
    token += hex[b & 15];
  }
  return token;
}

// Looks at every byte even after a mismatch, so the time taken depends on the length and not on
// where the texts differ; texts of different lengths fail at once.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Walks "a=1; hartdd_token=xyz" pair by pair, skipping spaces and semicolons; for the name
// "hartdd_token" it returns "xyz". A pair must start with exactly NAME=, and an absent cookie
// gives "".
std::string CookieValue(const std::string& cookies, const std::string& name) {
  std::size_t at = 0;
  while (at < cookies.size()) {
    while (at < cookies.size() && (cookies[at] == ' ' || cookies[at] == ';')) ++at;
    // find gives npos for the last pair, so min clamps its end to the end of the text.
    const std::size_t end = std::min(cookies.find(';', at), cookies.size());
    const std::string pair = cookies.substr(at, end - at);
    if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
    at = end;
  }
  return "";
}

// Chosen by suffix alone; any other asset name goes out as application/octet-stream.
std::string ContentType(std::string_view name) {
  auto ends = [&](std::string_view s) {
    return name.size() >= s.size() && name.substr(name.size() - s.size()) == s;
  };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".js")) return "text/javascript; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".svg")) return "image/svg+xml";
  return "application/octet-stream";
}

void SendJson(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

// Holds the bind host, the port actually bound and the token; Refuse is called for every request
// before routing.
class Gate {
 public:
  Gate(std::string bindHost, int port, std::string token)
      : bindHost_(std::move(bindHost)), port_(port), token_(std::move(token)) {}

  // The reason a request is refused, or "" when it may pass.
  std::string Refuse(const httplib::Request& req) const {
    const std::string host = req.get_header_value("Host");
    const std::string port = ":" + std::to_string(port_);
    if (IsLoopback(bindHost_)) {
      // A page of another site cannot reach a loopback server through a name of its own.
      bool known = false;
      for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
        known = known || host == name + port;
      }
      if (bindHost_.rfind("127.", 0) == 0) known = known || host == bindHost_ + port;
      if (!known) return "the Host header names no address of this server";
    }
    if (req.has_header("Origin") && req.get_header_value("Origin") != "http://" + host) {
      return "requests from another origin are refused";
    }
    // The token is looked for in this order: an Authorization Bearer header, the hartdd_token
    // cookie, then a token parameter. The first non-empty one is compared, and an empty server
    // token skips the check.
    if (!token_.empty()) {
      std::string given;
      const std::string auth = req.get_header_value("Authorization");
      if (auth.rfind("Bearer ", 0) == 0) given = auth.substr(7);
      if (given.empty()) given = CookieValue(req.get_header_value("Cookie"), "hartdd_token");
      if (given.empty() && req.has_param("token")) given = req.get_param_value("token");
      if (!SameText(given, token_)) return "a valid token is required";
    }
    return "";
  }

  const std::string& token() const { return token_; }

 private:
  std::string bindHost_;
  int port_;
  std::string token_;
};

// Copies the request's parameters into the multimap Api::Handle takes; a repeated key keeps every
// value.
std::multimap<std::string, std::string> QueryOf(const httplib::Request& req) {
  std::multimap<std::string, std::string> q;
  for (const auto& [k, v] : req.params) q.emplace(k, v);
  return q;
}

}  // namespace

int Serve(const ServeOptions& options) {
  const auto [host, port] = hartdd::HostAndPort(options.listen);
  std::string token = options.token;
  // A token is generated only when none was given and the host is not loopback, so a loopback
  // server started without a token asks for none.
  const bool generated = token.empty() && !IsLoopback(host);
  if (generated) token = RandomToken();
  std::optional<std::pair<int, int>> scan;
  if (!options.scan.empty()) scan = hartdd::ParsePollingRange(options.scan, "--scan");
  Api api(options.datasets, options.library, options.devices);

  // A browser that goes away must not end the server.
  ::signal(SIGPIPE, SIG_IGN);
  // The server's threads inherit the blocked signals; this thread waits for them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  httplib::Server server;
  // httplib refuses request bodies over 1 MiB (1 << 20 bytes).
  server.set_payload_max_length(1 << 20);
  // Small answers go out at once, not held back for the next segment.
  server.set_tcp_nodelay(true);
  server.set_read_timeout(10, 0);
  server.set_write_timeout(10, 0);
  // Port 0 lets the system choose, and bind_to_any_port returns the port it chose. A fixed port
  // gives that port or -1, so bound is the real port either way and <= 0 means failure.
  const int bound =
      port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
  if (bound <= 0) throw std::runtime_error("cannot listen on " + options.listen);
  // The gate gets the bound port, so with port 0 the Host check uses the port the system chose.
  const Gate gate(host, bound, token);
  if (scan) {
    // A signal during the scan ends it; the server then stops at once, as it would later.
    api.transmitters().Scan(scan->first, scan->second, std::cerr, [] {
      // The signals are blocked, so one that arrives stays pending. This only looks at it and
      // leaves it for the sigwait below, which then returns at once.
      sigset_t pending;
      sigpending(&pending);
      return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1;
    });
  }

  server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                              {"X-Frame-Options", "DENY"},
                              {"Referrer-Policy", "no-referrer"},
                              {"Cache-Control", "no-store"}});
  // Runs before any route, static pages included; a refused request gets 403 with the reason and
  // never reaches its handler.
  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    const std::string why = gate.Refuse(req);
    if (why.empty()) return httplib::Server::HandlerResponse::Unhandled;
    SendJson(res, 403, {{"error", why}});
    return httplib::Server::HandlerResponse::Handled;
  });
  // Work that answers with an event stream ("event: NAME", "data: JSON"); each counts as
  // running until its last event, so that a stop waits for its closing steps.
  std::atomic<int> running{0};
  using Send = std::function<void(const char*, const Json&)>;
  using Body = std::function<void(const Send&, const std::function<bool()>&)>;
  // The stream counts as running from here until httplib calls the releaser when the stream ends
  // or the connection drops; the shutdown loop waits on this count.
  auto stream = [&api, &running](httplib::Response& res, Body body) {
    ++running;
    res.set_chunked_content_provider(
        "text/event-stream",
        [&api, body](std::size_t, httplib::DataSink& sink) {
          // Each event is "event: NAME\ndata: JSON\n\n"; dump writes the JSON on one line, so one
          // data line holds it.
          auto send = [&](const char* event, const Json& j) {
            const std::string text =
                std::string("event: ") + event + "\ndata: " + j.dump() + "\n\n";
            sink.write(text.data(), text.size());
          };
          try {
            // Whether the page is still there: a comment line, which event readers skip,
            // fails to go out once the connection is gone.
            body(send, [&sink] {
              static const char kPing[] = ": waiting\n\n";
              return sink.is_writable() && sink.write(kPing, sizeof kPing - 1);
            });
          } catch (const Refusal& x) {
            send("error", {{"error", x.what()}});
          } catch (const std::exception& x) {
            send("error", {{"error", api.Shown(x.what())}});
          }
          sink.done();
          return true;
        },
        [&running](bool) { --running; });
  };
  // Used before a stream starts, while the status can still be chosen.
  auto refused = [](httplib::Response& res, const Refusal& x) {
    SendJson(res, x.status, {{"error", x.what()}});
  };
  // Transfers: "progress" events, then "summary" (or "error").
  server.Post(R"(/api/datasets/([^/]+)/(upload|download))",
              [&](const httplib::Request& req, httplib::Response& res) {
                Api::TransferRequest r;
                // Checked before streaming, so a refusal answers with its own status as plain
                // JSON; r is copied into the stream body, which outlives this handler.
                try {
                  r = api.CheckTransfer(req.matches[1], req.body, req.matches[2] == "upload");
                } catch (const Refusal& x) {
                  return refused(res, x);
                }
                stream(res, [&api, r](const Send& send, const std::function<bool()>&) {
                  send("summary", api.RunTransfer(r, [&](const Json& p) { send("progress", p); }));
                });
              });
  // Compare: "progress" while the transmitter is read, then "summary".
  server.Post(R"(/api/datasets/([^/]+)/compare)",
              [&](const httplib::Request& req, httplib::Response& res) {
                Api::CompareRequest r;
                try {
                  r = api.CheckCompare(req.matches[1], req.body);
                } catch (const Refusal& x) {
                  return refused(res, x);
                }
                stream(res, [&api, r](const Send& send, const std::function<bool()>&) {
                  send("summary", api.RunCompare(r, [&](const Json& p) { send("progress", p); }));
                });
              });
  // A method run as a dialog: "started", a "message" for each message (answered through
  // /api/device/answer), then "summary".
  server.Post("/api/device/method", [&](const httplib::Request& req, httplib::Response& res) {
    MethodDialogs::Request r;
    try {
      // Checked before the stream for the same reason as the transfers; Run then gets the ping as
      // connected(), which tells it when the page went away.
      r = api.methods().Check(req.body);
    } catch (const Refusal& x) {
      return refused(res, x);
    }
    stream(res, [&api, r](const Send& send, const std::function<bool()>& connected) {
      api.methods().Run(r, send, connected);
    });
  });
  auto api_handler = [&](const httplib::Request& req, httplib::Response& res) {
    // substr(4) drops "/api", so "/api/device/view" reaches Handle as "/device/view" and "/api"
    // alone as "".
    const Answer a = api.Handle(req.method, req.path.substr(4), QueryOf(req), req.body);
    SendJson(res, a.status, a.body);
  };
  // Registered after the streaming routes, because httplib tries a method's handlers in
  // registration order and this pattern matches every /api path.
  for (const char* pattern : {R"(/api(/.*)?)"}) {
    server.Get(pattern, api_handler);
    server.Post(pattern, api_handler);
    server.Put(pattern, api_handler);
    server.Patch(pattern, api_handler);
    server.Delete(pattern, api_handler);
    server.Options(pattern, api_handler);
  }
  auto page = [&](const httplib::Request& req, httplib::Response& res) {
    // "/static/app.js" gives "app.js"; the route's pattern allows no '/', so the name is always a
    // single file name.
    std::string name = req.path == "/" ? "index.html" : req.path.substr(8);  // "/static/"
    const Asset* asset = FindAsset(name);
    if (!asset) {
      SendJson(res, 404, {{"error", "no such file"}});
      return;
    }
    res.set_header("Content-Security-Policy",
                   "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'");
    // The cookie is set only on a page fetched with a token parameter, which has already passed
    // the gate, so the printed link's token carries over to the page's later requests.
    if (!token.empty() && req.has_param("token")) {
      res.set_header("Set-Cookie", "hartdd_token=" + token + "; Path=/; HttpOnly; SameSite=Strict");
    }
    res.set_content(std::string(asset->data), ContentType(asset->name).c_str());
  };
  server.Get("/", page);
  server.Get(R"(/static/[A-Za-z0-9_.-]+)", page);
  // Fills in a JSON body only when none was set, as for an unmatched path (404) or a request
  // httplib rejected.
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) {
      SendJson(res, res.status, {{"error", res.status == 404 ? "no such path" : "bad request"}});
    }
  });
  // Any exception from a handler gets the same fixed message, so its text does not reach the page.
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        SendJson(res, 500, {{"error", "internal error"}});
      });

  // An IPv6 host such as "::1" is printed as "[::1]" so that the URL stays valid.
  const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  std::cout << "serving on http://" << shownHost << ":" << bound << "/" << std::endl;
  if (generated) {
    std::cout << "token: " << token << " (open http://" << shownHost << ":" << bound
              << "/?token=" << token << ")" << std::endl;
  }
  std::cout << "data sets from " << api.folder() << std::endl;

  std::thread listener([&] { server.listen_after_bind(); });
  int signal = 0;
  sigwait(&stop, &signal);
  // Work under way stops after its closing steps (the transmitter locked again, values read
  // back), as the command line's does; a second signal is only noted.
  api.RequestStop();
  std::atomic<bool> done{false};
  // Takes further SIGINT and SIGTERM, waking every 200 ms to see done; a timeout returns -1 and is
  // not reported.
  std::thread notice([&] {
    int again = 0;
    sigset_t more = stop;
    timespec tick{0, 200 * 1000 * 1000};
    while (!done) {
      again = sigtimedwait(&more, nullptr, &tick);
      if (again > 0 && !done) {
        std::cerr << "hartdd: " << (again == SIGINT ? "SIGINT" : "SIGTERM")
                  << " ignored: stopping after the closing steps of the work under way\n";
      }
    }
  });
  // Waits up to 600 × 50 ms = 30 s for running event streams to reach their releaser; after that
  // the server stops anyway.
  for (int waited = 0; running > 0 && waited < 600; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  done = true;
  notice.join();
  // Stopped after the notice thread has ended; listen_after_bind then returns, and the listener
  // can be joined.
  server.stop();
  listener.join();
  std::cout << "stopped" << std::endl;
  return 0;
}

}  // namespace web
