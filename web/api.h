// The JSON API of the configuration page: the same answers as hartdd's --json output, for the
// data sets of one folder. Requests are answered one at a time; every answer is a status and a
// JSON document ({"error": "..."} for a refusal).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "web/method_dialog.h"
#include "web/transmitters.h"

namespace web {

using Json = nlohmann::ordered_json;

struct Answer {
  int status = 200;
  Json body;
};

// A request the API refuses: an HTTP status and a one-line reason.
class Refusal : public std::runtime_error {
 public:
  Refusal(int status, const std::string& why) : std::runtime_error(why), status(status) {}
  int status;
};

class Api {
 public:
  // `folder`: where the data sets are; `library`: the component to load; `devices`: the
  // transmitter addresses named on the command line, each offered at polling address 0 until
  // transmitters().Scan() finds what is on them.
  Api(std::string folder, const std::string& library, std::vector<std::string> devices);

  // Answers one API request: method, path below /api (such as "/datasets/a.json/tree"), the
  // query parameters and the body. Never throws.
  Answer Handle(const std::string& method, const std::string& path,
                const std::multimap<std::string, std::string>& query, const std::string& body);

  const std::string& folder() const { return folder_; }
  Transmitters& transmitters() { return transmitters_; }
  MethodDialogs& methods() { return methods_; }
  // Asked between the commands of every transfer, edit and method: once true, they stop
  // after their closing steps.
  void RequestStop() { stopping_ = true; }
  bool Stopping() const { return stopping_; }
  // An error message with the served folder's place taken out of the file names it quotes.
  std::string Shown(const std::string& what) const;

  // An upload or download between a data set and one of the transmitters offered.
  struct TransferRequest {
    std::string name;    // the data set as named
    std::string path;    // its file
    std::string device;  // the transmitter, as requests name it (Offered::Name())
    bool upload = false;
    bool force = false;  // a download into another transmitter than the data set's own
  };
  // Checks `POST /api/datasets/NAME/upload|download` with {"device": ADDR} (a download also
  // takes "force": true); raises Refusal.
  TransferRequest CheckTransfer(const std::string& name, const std::string& body, bool upload);
  // Runs it, each step reported to `progress` ({"phase", "done", "total", "variable"}), and
  // answers the summary as `upload --json` / `download --json` print it. A download first
  // identifies the transmitter and refuses one the data set does not fit, as `hartdd download`
  // does. The data set is written only when the transfer completes. Only this data set waits
  // meanwhile: its edits and a second transfer of it are refused at once as busy, its menus
  // are still shown, and every other data set is served as before.
  Json RunTransfer(const TransferRequest& request,
                   const std::function<void(const Json&)>& progress);

  // A data set compared with a transmitter or a second data set.
  struct CompareRequest {
    std::string name, path;        // the data set
    std::string other, otherPath;  // the second data set, or
    std::string device;            // the transmitter
    std::string language = "en";
  };
  // Checks `POST /api/datasets/NAME/compare` with {"device": ADDR} or {"dataset": NAME};
  // raises Refusal.
  CompareRequest CheckCompare(const std::string& name, const std::string& body);
  // Compares them; reading the transmitter reports each step to `progress`. Answers
  // {"a", "b", "compared", "same", "differences" (as `diff --json`), "values" (every value
  // compared, both sides, "differs")}.
  Json RunCompare(const CompareRequest& request, const std::function<void(const Json&)>& progress);

 private:
  struct Opened;
  std::unique_ptr<engine::Engine> NewEngine();
  // The file of a data set named in a URL: a plain file name inside the folder, a regular
  // file whose real place is inside the folder too. Raises Refusal.
  std::string DataSetPath(const std::string& name, bool mustExist = true) const;
  // Loads a data set into a new engine (with the file's lock held while reading, unless this
  // server's own transfer holds it: saves replace the file whole, so reading it is safe).
  std::unique_ptr<engine::Engine> Load(const std::string& path);
  // Raises Refusal (409) when a transfer of this server is using the data set at `path`.
  void RefuseWhileTransferring(const std::string& path, const std::string& name) const;
  // The data set loaded for reading only (a tree, a view, a description): kept from an
  // earlier request while the file is the same file, unchanged; loaded anew otherwise. Only
  // under mutex_.
  engine::Engine& Loaded(const std::string& path);

  Json Items(const std::string& kind);
  Json DataSets();
  Json Tree(const std::string& name, const std::string& menu, const std::string& language);
  Json View(const std::string& name, const std::string& language);
  Json Describe(const std::string& name, const std::string& item);
  Json Set(const std::string& name, const std::string& body);
  // /api/device/view, /live and /set: a transmitter's online menus, live values and edits.
  Json Device(const std::string& method, const std::string& what,
              const std::multimap<std::string, std::string>& query, const std::string& body);

  std::string folder_;
  std::string realFolder_;
  std::shared_ptr<engine::Component> component_;
  std::atomic<bool> stopping_{false};
  Transmitters transmitters_;
  MethodDialogs methods_;
  // Data sets loaded lately, by path, with the identity of the file they were read from.
  struct Kept {
    std::string stamp;
    std::unique_ptr<engine::Engine> engine;
    std::uint64_t used = 0;
  };
  std::map<std::string, Kept> kept_;
  // The data sets an upload or download of this server is using, by path, with "upload" or
  // "download".
  std::map<std::string, std::string> transferring_;
  mutable std::mutex transferMutex_;  // guards transferring_
  std::uint64_t uses_ = 0;
  std::mutex mutex_;
};

// A request body as JSON; raises Refusal (400) naming the `form` expected.
Json ParseBody(const std::string& body, const std::string& form);

// The language a request asks for: en, de, fr or kt; raises Refusal for any other.
std::string Language(const std::multimap<std::string, std::string>& query);

}  // namespace web
