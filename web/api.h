// The JSON API of the configuration page: the same answers as hartdd's --json output, for the
// data sets of one folder. Requests are answered one at a time; every answer is a status and a
// JSON document ({"error": "..."} for a refusal).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace hartdd {
class Connection;
}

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
  // transmitter addresses named on the command line.
  Api(std::string folder, const std::string& library, std::vector<std::string> devices);

  // Answers one API request: method, path below /api (such as "/datasets/a.json/tree"), the
  // query parameters and the body. Never throws.
  Answer Handle(const std::string& method, const std::string& path,
                const std::multimap<std::string, std::string>& query, const std::string& body);

  const std::string& folder() const { return folder_; }
  // An error message with the served folder's place taken out of the file names it quotes.
  std::string Shown(const std::string& what) const;

  // An upload or download between a data set and one of the transmitters offered.
  struct TransferRequest {
    std::string name;    // the data set as named
    std::string path;    // its file
    std::string device;  // the address
    bool upload = false;
  };
  // Checks `POST /api/datasets/NAME/upload|download` with {"device": ADDR}; raises Refusal.
  TransferRequest CheckTransfer(const std::string& name, const std::string& body, bool upload);
  // Runs it, each step reported to `progress` ({"phase", "done", "total", "variable"}), and
  // answers the summary as `upload --json` / `download --json` print it. The data set is
  // written only when the transfer completes.
  Json RunTransfer(const TransferRequest& request,
                   const std::function<void(const Json&)>& progress);

 private:
  struct Opened;
  std::unique_ptr<engine::Engine> NewEngine();
  // The file of a data set named in a URL: a plain file name inside the folder, a regular
  // file whose real place is inside the folder too. Raises Refusal.
  std::string DataSetPath(const std::string& name, bool mustExist = true) const;
  // Loads a data set into a new engine (with the file's lock held while reading).
  std::unique_ptr<engine::Engine> Load(const std::string& path);

  Json Items(const std::string& kind);
  Json DataSets();
  Json Tree(const std::string& name, const std::string& menu, const std::string& language);
  Json View(const std::string& name, const std::string& language);
  Json Describe(const std::string& name, const std::string& item);
  Json Set(const std::string& name, const std::string& body);

  std::string folder_;
  std::string realFolder_;
  std::shared_ptr<engine::Component> component_;
  std::vector<std::string> devices_;
  // Simulated transmitters live as long as the server, so that what one request wrote into
  // them the next one reads.
  std::map<std::string, std::shared_ptr<hartdd::Connection>> simulated_;
  std::mutex mutex_;
};

// The language a request asks for: en, de, fr or kt; raises Refusal for any other.
std::string Language(const std::multimap<std::string, std::string>& query);

}  // namespace web
