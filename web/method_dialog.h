// Methods run from the page as dialogs: the run holds its transmitter, each message it shows
// waits for the user's "Continue" or "Abort" (Abort fails the step, so the method runs its
// abort methods), and the end lists what changed. A method that resets the transmitter's
// configuration runs only once confirmed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "web/transmitters.h"

namespace web {

using Json = nlohmann::ordered_json;

class MethodDialogs {
 public:
  MethodDialogs(Transmitters& transmitters, const std::atomic<bool>& stopping);

  struct Request {
    std::string device;
    std::string method;
    std::string language = "en";
    bool confirmed = false;
  };

  // GET /api/device/method?device=ADDR&method=NAME&lang=L: what the dialog shows first
  // ({"method", "label", "help", "confirm"}; "confirm" is the question to ask before a method
  // that resets the configuration, else null). Raises Refusal.
  Json Info(const std::string& device, const std::string& method, const std::string& language);

  // Checks `POST /api/device/method` with {"device", "method", "lang"?, "confirmed"?}: a method
  // of this device, a transmitter offered, the confirmation where it is needed. Raises Refusal.
  Request Check(const std::string& body);

  // Runs it: `send(event, data)` gets "started" {"run", "method", "label"}, a "message"
  // {"run", "step", "text"} for each message (the run then waits for Answer), and at the end
  // "summary". `connected()` false: the page went away, an open message counts as aborted
  // (asked every two seconds while a message waits).
  void Run(const Request& request, const std::function<void(const char*, const Json&)>& send,
           const std::function<bool()>& connected);

  // POST /api/device/answer with {"run": ID, "answer": "continue" | "abort"}.
  Json Answer(const std::string& body);

 private:
  struct Waiting {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<bool> carryOn;
  };
  std::string Label(const std::string& method, const std::string& language);

  Transmitters& transmitters_;
  const std::atomic<bool>& stopping_;
  std::mutex mutex_;  // guards the catalogue engine, the runs and the counter
  std::unique_ptr<engine::Engine> catalogue_;
  std::map<long, std::shared_ptr<Waiting>> runs_;
  long next_ = 1;
};

}  // namespace web
