/*
 * Runs a transmitter's methods as a dialog with the page. Info and Check look the method up in a
 * catalogue engine registered once from the transmitters' component, and Check refuses a method
 * that resets the configuration unless it is confirmed. Run holds the transmitter, files a Waiting
 * record under a new run id in runs_, and sends "started", one "message" per step and a closing
 * "summary" through `send`. Each message blocks the run until Answer, called by another request
 * with that id, sets carryOn and wakes it. mutex_ guards the catalogue, next_ and runs_, and each
 * Waiting has its own mutex.
 */
#include "web/method_dialog.h"

#include <chrono>

#include "cli/describe.h"
#include "engine/dataset.h"
#include "engine/method_needs.h"
#include "engine/texts.h"
#include "engine/values.h"
#include "hart/quoted.h"
#include "web/api.h"

namespace web {

namespace {

// How long a message waits for its answer before the run is aborted.
constexpr std::chrono::minutes kAnswerTime{15};

// "TT-101 at ADDR, polling address 3", or "the transmitter at ADDR" when it has no tag.
std::string Called(const Offered& offered) {
  return offered.tag ? offered.Shown() : "the transmitter at " + offered.Shown();
}

}  // namespace

MethodDialogs::MethodDialogs(Transmitters& transmitters, const std::atomic<bool>& stopping)
    : transmitters_(transmitters), stopping_(stopping) {
  // Once registered, the catalogue gives method names, labels and help without holding any
  // transmitter.
  catalogue_ = std::make_unique<engine::Engine>(transmitters.component());
  catalogue_->Register();
}

std::string MethodDialogs::Label(const std::string& method, const std::string& language) {
  std::lock_guard<std::mutex> guard(mutex_);
  // A linear search over every registered item; a name that is absent, or is not of the method
  // kind, is refused with 404 before any label is looked up.
  bool known = false;
  for (const auto& item : catalogue_->Items()) {
    known = known || (item.kind == host::kMethodKind && item.name == method);
  }
  if (!known) throw Refusal(404, "no method is named " + hart::ShownName(method));
  const std::string label = engine::ItemLabel(*catalogue_, method, host::kMethodKind, language);
  // A method without a label is shown by its name.
  return label.empty() ? method : label;
}

Json MethodDialogs::Info(const std::string& device, const std::string& method,
                         const std::string& language) {
  const Offered& offered = transmitters_.CheckOffered(device);
  const std::string label = Label(method, language);
  std::string help;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Label has already refused unknown methods, so DescribeMethod's result is dereferenced
    // directly. Label takes mutex_ itself, so it must be called before this lock; std::mutex is
    // not recursive.
    help = engine::Localize(catalogue_->DescribeMethod(method)->help.value_or(""), language);
  }
  Json confirm = nullptr;
  // confirm stays null for a method that does not reset the configuration.
  if (engine::ResetsConfiguration(method)) {
    confirm = label + " resets the configuration of " + Called(offered) + ". Go ahead?";
  }
  return {{"method", method}, {"label", label}, {"help", help}, {"confirm", confirm}};
}

MethodDialogs::Request MethodDialogs::Check(const std::string& body) {
  const Json j = ParseBody(body, "{\"device\": ADDR, \"method\": NAME}");
  if (!j.is_object() || !j.contains("device") || !j["device"].is_string() ||
      !j.contains("method") || !j["method"].is_string() ||
      (j.contains("confirmed") && !j["confirmed"].is_boolean()) ||
      (j.contains("lang") && !j["lang"].is_string())) {
    throw Refusal(400,
                  "the body is {\"device\": ADDR, \"method\": NAME} (with \"confirmed\": true "
                  "for a method that resets the configuration, and \"lang\")");
  }
  Request r;
  const Offered& offered = transmitters_.CheckOffered(j["device"]);
  r.device = offered.Name();
  r.method = j["method"];
  r.confirmed = j.value("confirmed", false);
  r.language = Language({{"lang", j.value("lang", std::string("en"))}});
  const std::string label = Label(r.method, r.language);
  // Checked last, so this 409 comes only after device, method and language are known good, and
  // before anything is sent.
  if (engine::ResetsConfiguration(r.method) && !r.confirmed) {
    throw Refusal(409, r.method + " (" + label + ") resets the configuration of " +
                           Called(offered) +
                           "; confirm it with \"confirmed\": true; nothing was sent");
  }
  return r;
}

void MethodDialogs::Run(const Request& r, const std::function<void(const char*, const Json&)>& send,
                        const std::function<bool()>& connected) {
  const std::string label = Label(r.method, r.language);
  // The transmitter is held for the whole run, with up to 30 seconds allowed to get it.
  Transmitters::Held held(transmitters_, r.device, std::chrono::seconds(30));
  auto& transfer = held.Online();
  auto& e = held.Engine();
  auto waiting = std::make_shared<Waiting>();
  long id = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    id = next_++;
    // Registered before "started" is sent, so an answer to the first message can already find the
    // run.
    runs_[id] = waiting;
  }
  // Erases the id on every way out of Run, exceptions included; Answer then refuses that id with
  // 404.
  struct Forget {
    MethodDialogs& d;
    long id;
    ~Forget() {
      std::lock_guard<std::mutex> guard(d.mutex_);
      d.runs_.erase(id);
    }
  } forget{*this, id};
  send("started", {{"run", id}, {"method", r.method}, {"label", label}});

  int step = 0;
  // RunOnline calls this for each message; true continues and false aborts. carryOn is cleared
  // first so an answer to an earlier step cannot carry this one, and the lock is released while
  // sending so Answer is not blocked meanwhile.
  auto answer = [&](const std::string& text) {
    std::unique_lock<std::mutex> lock(waiting->mutex);
    waiting->carryOn.reset();
    lock.unlock();
    send("message", {{"run", id}, {"step", ++step}, {"text", engine::Localize(text, r.language)}});
    lock.lock();
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    // Waits in 250 ms slices that notify_all can cut short; every eighth tick is two seconds, and
    // the deadline is 15 minutes.
    for (int tick = 1; !waiting->carryOn; ++tick) {
      // A stopping server, a page gone away (asked every two seconds) or no answer in time
      // abort the run.
      if (stopping_ || std::chrono::steady_clock::now() > deadline) return false;
      if (tick % 8 == 0 && !connected()) return false;
      waiting->changed.wait_for(lock, std::chrono::milliseconds(250));
    }
    return *waiting->carryOn;
  };
  // A copy taken before the run, so Changes lists only what the method altered.
  const auto before = e.Values();
  const engine::OnlineRun online = transfer.RunOnline(r.method, answer);
  held.Keep();
  const bool aborted = online.error == engine::kCancelledByUser;
  // A run the user cancelled is kept like a successful one; any other error drops it after Keep.
  if (!online.error.empty() && !aborted) held.Drop();

  Json messages = Json::array();
  for (const auto& m : online.run.messages) messages.push_back(engine::Localize(m, r.language));
  Json abortMethods = Json::array();
  // Entry 0 of methodsRun is left out of abortMethods.
  for (std::size_t i = 1; i < online.run.methodsRun.size(); ++i) {
    abortMethods.push_back(online.run.methodsRun[i]);
  }
  Json changed = hartdd::ChangesJson(engine::Changes(e, before, e.Values()), {})["changed"];
  Json shown = Json::object();
  for (const auto& [name, values] : changed.items()) {
    shown[name] = {{"label", engine::ItemLabel(e, name, host::kVariableKind, r.language)},
                   {"shown", engine::ValueText(e, name, e.GetValue(name), r.language)}};
  }
  std::string error = online.error;
  // Only the text is reworded; "ok" and "aborted" still come from online.error.
  if (stopping_ && error == engine::kStoppedOnRequest) error = "stopped: the server is stopping";
  send("summary", {{"run", id},
                   {"method", r.method},
                   {"label", label},
                   {"ok", online.error.empty()},
                   {"aborted", aborted},
                   {"error", error},
                   {"messages", std::move(messages)},
                   {"commands", online.run.commands},
                   {"abortMethods", std::move(abortMethods)},
                   {"changed", std::move(changed)},
                   {"shown", std::move(shown)},
                   {"reread", online.reread},
                   {"restored", online.restored},
                   {"rereadError", online.rereadError}});
}

Json MethodDialogs::Answer(const std::string& body) {
  const Json j = ParseBody(body, "{\"run\": ID, \"answer\": \"continue\" or \"abort\"}");
  if (!j.is_object() || !j.contains("run") || !j["run"].is_number_integer() ||
      !j.contains("answer") || (j["answer"] != "continue" && j["answer"] != "abort")) {
    throw Refusal(400, "the body is {\"run\": ID, \"answer\": \"continue\" or \"abort\"}");
  }
  std::shared_ptr<Waiting> waiting;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // A run that has finished or never existed is not in runs_.
    auto it = runs_.find(j["run"].get<long>());
    if (it == runs_.end()) throw Refusal(404, "no method run is waiting with that id");
    waiting = it->second;
  }
  {
    std::lock_guard<std::mutex> lock(waiting->mutex);
    // A second answer before the run wakes replaces the first; the notify follows the unlock, and
    // the waiter reads carryOn under the same mutex.
    waiting->carryOn = j["answer"] == "continue";
  }
  waiting->changed.notify_all();
  return {{"run", j["run"]}, {"answer", j["answer"]}};
}

}  // namespace web
