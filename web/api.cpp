/*
 * Serves a JSON API over a folder of data-set files and the transmitters offered at start. Handle
 * splits the path and sends /device/... requests straight to the transmitter and method objects;
 * every other route runs under mutex_. Read-only routes (tree, view, describe) use engines that
 * Loaded keeps per path and file stamp, while Set and transfers load into a fresh engine under the
 * file lock shared with the command line and save back. A transfer is checked by CheckTransfer and
 * then run by RunTransfer, which records its path in transferring_ so requests on that data set
 * get 409 while other data sets are still served. Handle turns each Refusal into its status and an
 * {"error": ...} object.
 */
#include "web/api.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "cli/describe.h"
#include "cli/device_address.h"
#include "engine/dataset.h"
#include "engine/edit_check.h"
#include "engine/file_lock.h"
#include "engine/identity.h"
#include "engine/json_limits.h"
#include "engine/texts.h"
#include "engine/transfer.h"
#include "engine/tree.h"
#include "hart/quoted.h"
#include "web/view.h"

namespace web {

namespace {

namespace fs = std::filesystem;

// The offline write-protect variable that ViewJson is given for the view.
constexpr const char* kWriteProtect = "__QZVsingleStorage_write_protect_offline";

// The lock a data set is read and written under, shared with the command line, so that the
// page and hartdd never lose each other's edits; a request waits for it at most 10 s.
class DataSetLock {
 public:
  // The lock is taken during construction and is held for the object's lifetime, so a scope
  // holding a DataSetLock reads and saves the file under one lock.
  explicit DataSetLock(const std::string& path) : lock_(Take(path)) {}

 private:
  // Turns a FileLockError into a 409 that names only the file, never the folder. inUse separates a
  // lock still held by another process after the 10 s wait from a lock that could not be taken at
  // all.
  static engine::FileLock Take(const std::string& path) {
    try {
      return engine::FileLock(path, std::chrono::seconds(10));
    } catch (const engine::FileLockError& e) {
      const std::string name = fs::path(path).filename().string();
      throw Refusal(409, e.inUse ? name + " is in use by another hartdd (waited 10 s)"
                                 : "cannot lock " + name);
    }
  }
  engine::FileLock lock_;
};

// Splits on '/' and keeps empty parts, so the result always has at least one element.
// "/datasets/a.json" gives "", "datasets", "a.json", "a/" gives "a", "", and "" gives one empty
// part.
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Takes the first value for a repeated key and the fallback when the key is absent.
std::string Query(const std::multimap<std::string, std::string>& query, const std::string& key,
                  const std::string& fallback) {
  auto it = query.find(key);
  return it == query.end() ? fallback : it->second;
}

// True only when an item of that name has the menu kind, because one name can belong to items of
// several kinds.
bool IsMenu(engine::Engine& e, const std::string& name) {
  const auto& items = e.Items();
  return std::any_of(items.begin(), items.end(), [&](const engine::ItemInfo& i) {
    return i.name == name && i.kind == host::kMenuKind;
  });
}

// Applies one edit as `hartdd set` does: the check against the current description, then the
// write and the post-edit actions. Raises engine::EditRejected.
engine::EditOutcome ApplyEdit(engine::Engine& e, const std::string& name, const Json& value) {
  return engine::OfflineEdit(e, name, value);
}

}  // namespace

// The nesting depth is checked before parsing, and any failure, including a too-deep body, becomes
// a 400 that shows the expected form.
Json ParseBody(const std::string& body, const std::string& form) {
  try {
    if (engine::NestedBeyond(body)) throw std::invalid_argument("nested too deep");
    return Json::parse(body);
  } catch (const std::exception&) {
    throw Refusal(400, "the body is not JSON: " + form);
  }
}

// An absent lang means "en". Any other value must be one of the four listed codes, or the request
// gets a 400.
std::string Language(const std::multimap<std::string, std::string>& query) {
  const std::string language = Query(query, "lang", "en");
  if (language != "en" && language != "de" && language != "fr" && language != "kt") {
    throw Refusal(400, "lang: " + hart::Quoted(language) + " is not one of en, de, fr, kt");
  }
  return language;
}

// component_ is loaded before transmitters_ and methods_, which get it and the shared stopping_
// flag. The folder is made canonical once so DataSetPath can compare parent paths exactly. A path
// that does not resolve or is not a directory stops start-up.
Api::Api(std::string folder, const std::string& library, std::vector<std::string> devices)
    : folder_(std::move(folder)),
      component_(engine::Component::LoadFile(library)),
      transmitters_(component_, std::move(devices), stopping_),
      methods_(transmitters_, stopping_) {
  std::error_code ec;
  realFolder_ = fs::canonical(folder_, ec).string();
  if (ec || !fs::is_directory(realFolder_)) {
    throw std::runtime_error("--datasets " + folder_ + ": not a folder");
  }
}

// Each engine is built on the one loaded component and registered before use.
std::unique_ptr<engine::Engine> Api::NewEngine() {
  auto e = std::make_unique<engine::Engine>(component_);
  e->Register();
  return e;
}

// A name must be one plain file name with no separators, no leading dot, no control characters and
// at most 255 bytes. When mustExist is false and nothing, not even a dangling link, is at the
// path, the path of a new file is returned. Otherwise the path must resolve to a regular file
// whose real parent is the served folder. A link pointing outside the folder gives 403, and a
// dangling link gives 404.
std::string Api::DataSetPath(const std::string& name, bool mustExist) const {
  const bool plain =
      !name.empty() && name.size() <= 255 && name != "." && name != ".." && name[0] != '.' &&
      name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
      std::none_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
  if (!plain) throw Refusal(400, "a data set is named by a file name in the served folder");
  const fs::path path = fs::path(realFolder_) / name;
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (!mustExist && !fs::exists(fs::symlink_status(path, ec))) return path.string();
  if (!fs::exists(status)) throw Refusal(404, "no data set is named " + name);
  const fs::path real = fs::canonical(path, ec);
  if (ec || real.parent_path() != fs::path(realFolder_) || !fs::is_regular_file(status)) {
    throw Refusal(403, name + " is not a data set file of the served folder");
  }
  return path.string();
}

namespace {

// Which file a path names now and how it was last written: a save (written beside and renamed
// into place) gives another inode, an edit in place another time or size.
std::string FileStamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "";
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
         std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec);
}

// The most engines Loaded keeps at a time.
constexpr std::size_t kKeptDataSets = 8;

}  // namespace

// A kept engine is reused only when its stamp still matches. An empty stamp (stat failed) forces a
// fresh load every time. With 8 engines kept and a ninth path asked for, the engine with the
// smallest used counter, the least recently served, is dropped first.
engine::Engine& Api::Loaded(const std::string& path) {
  const std::string stamp = FileStamp(path);
  auto it = kept_.find(path);
  if (it == kept_.end() || stamp.empty() || it->second.stamp != stamp) {
    if (it != kept_.end()) kept_.erase(it);
    if (kept_.size() >= kKeptDataSets) {
      auto oldest = std::min_element(kept_.begin(), kept_.end(), [](const auto& a, const auto& b) {
        return a.second.used < b.second.used;
      });
      kept_.erase(oldest);
    }
    // The stamp taken before reading: a save while reading makes the next request read again.
    it = kept_.emplace(path, Kept{stamp, Load(path), 0}).first;
  }
  it->second.used = ++uses_;
  // What an earlier request's descriptions reported is not kept.
  it->second.engine->Diagnostics().clear();
  return *it->second.engine;
}

// While a transfer owns this path, its file lock is already held for the transfer, so the read
// skips taking it and reads without waiting. Otherwise the lock is held only for the read and
// released on return.
std::unique_ptr<engine::Engine> Api::Load(const std::string& path) {
  auto e = NewEngine();
  bool ours = false;
  {
    std::lock_guard<std::mutex> guard(transferMutex_);
    ours = transferring_.count(path) != 0;
  }
  std::optional<DataSetLock> lock;
  if (!ours) lock.emplace(path);
  engine::LoadDataSet(*e, path);
  return e;
}

// Checks transferring_ under transferMutex_ and refuses with 409, naming the kind of transfer that
// holds the data set.
void Api::RefuseWhileTransferring(const std::string& path, const std::string& name) const {
  std::lock_guard<std::mutex> guard(transferMutex_);
  const auto it = transferring_.find(path);
  if (it != transferring_.end()) {
    throw Refusal(
        409, name + " is busy: " + (it->second == "upload" ? "an upload from" : "a download into") +
                 " a transmitter is using it; try again when it has ended");
  }
}

// An empty kind lists every item. Any other kind must map to a kind code, or the request gets a
// 400. A fresh engine is enough here because the list depends only on the component.
Json Api::Items(const std::string& kind) {
  std::optional<std::int32_t> want;
  if (!kind.empty()) {
    want = hartdd::KindCode(kind);
    if (!want) throw Refusal(400, "kind: " + hart::Quoted(kind) + " is not a kind of item");
  }
  auto e = NewEngine();
  Json list = Json::array();
  for (const auto& item : e->Items()) {
    if (!want || item.kind == *want) {
      list.push_back(hartdd::ItemJson(item));
    }
  }
  return list;
}

// Lists only .json files that DataSetPath accepts. Files it refuses, such as links leading out of
// the folder, are left out silently. Names are sorted so the list keeps its order between calls.
Json Api::DataSets() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(realFolder_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || entry.path().extension() != ".json") continue;
    try {
      DataSetPath(name);
      names.push_back(name);
    } catch (const Refusal&) {
    }
  }
  std::sort(names.begin(), names.end());
  Json sets = Json::array();
  for (const auto& n : names) sets.push_back({{"name", n}});
  // "device" names the transmitter in requests; "address" is its line, as named with --device.
  Json devices = Json::array();
  for (const auto& d : transmitters_.offered()) {
    devices.push_back({{"address", d.address},
                       {"polling_address", d.pollingAddress},
                       {"tag", d.tag ? Json(*d.tag) : Json(nullptr)},
                       {"device", d.Name()},
                       {"shown", d.Shown()}});
  }
  return {{"folder", folder_}, {"datasets", sets}, {"devices", devices}};
}

// Starts at root_menu_OFFLINE when no menu is given, and refuses with 404 a name that is not a
// menu.
Json Api::Tree(const std::string& name, const std::string& menu, const std::string& language) {
  auto* e = &Loaded(DataSetPath(name));
  const std::string start = menu.empty() ? "root_menu_OFFLINE" : menu;
  if (!IsMenu(*e, start)) throw Refusal(404, "no menu is named " + hart::ShownName(start));
  return hartdd::TreeJson(engine::MenuTree(*e, start, language));
}

Json Api::View(const std::string& name, const std::string& language) {
  auto* e = &Loaded(DataSetPath(name));
  return ViewJson(*e, "root_menu_OFFLINE", language, kWriteProtect);
}

// One description is given for each kind the name is used with, so a name shared by two items
// yields two entries.
Json Api::Describe(const std::string& name, const std::string& item) {
  auto* e = &Loaded(DataSetPath(name));
  std::vector<std::int32_t> kinds;
  for (const auto& i : e->Items()) {
    if (i.name == item) kinds.push_back(i.kind);
  }
  if (kinds.empty()) throw Refusal(404, "no item is named " + hart::ShownName(item));
  Json out = Json::array();
  for (auto kind : kinds) out.push_back(hartdd::DescribeItem(*e, item, kind));
  return out;
}

// The body must have exactly one key, "values", holding a non-empty object. The edits run on a
// fresh engine rather than a kept one, under the file lock, and the file is saved only after every
// value is accepted. The first unknown variable or rejected edit refuses the whole request with
// 422 and leaves the file as it was.
Json Api::Set(const std::string& name, const std::string& body) {
  const std::string path = DataSetPath(name);
  Json request;
  try {
    if (engine::NestedBeyond(body)) throw std::invalid_argument("nested too deep");
    request = Json::parse(body);
  } catch (const std::exception&) {
    throw Refusal(400, "the body is not JSON: {\"values\": {NAME: VALUE, ...}}");
  }
  if (!request.is_object() || !request.contains("values") || !request["values"].is_object() ||
      request["values"].empty() || request.size() != 1) {
    throw Refusal(400, "the body is {\"values\": {NAME: VALUE, ...}} with at least one value");
  }
  RefuseWhileTransferring(path, name);
  auto e = NewEngine();
  DataSetLock lock(path);
  const std::string loaded = engine::LoadDataSet(*e, path);
  // The values from before the edits are the base that ChangesJson reports against, together with
  // the messages of each edit's post-edit actions.
  const auto before = e->Values();
  std::vector<std::string> messages;
  for (const auto& [variable, value] : request["values"].items()) {
    if (!engine::IsVariable(*e, variable)) {
      throw Refusal(422, hart::ShownName(variable) + ": no variable of this device is named " +
                             hart::ShownName(variable));
    }
    try {
      const auto outcome = ApplyEdit(*e, variable, value);
      messages.insert(messages.end(), outcome.run.messages.begin(), outcome.run.messages.end());
    } catch (const engine::EditRejected& x) {
      throw Refusal(422, x.what());
    } catch (const engine::DataSetError& x) {
      throw Refusal(422, x.what());
    }
  }
  engine::SaveDataSet(*e, path, loaded);
  return hartdd::ChangesJson(engine::Changes(*e, before, e->Values()), messages);
}

// Runs without mutex_, so a slow transmitter does not hold up data-set requests. Each sub-path has
// one allowed HTTP method, and any other method gets a 405.
Json Api::Device(const std::string& method, const std::string& what,
                 const std::multimap<std::string, std::string>& query, const std::string& body) {
  auto expect = [&](const char* want) {
    if (method != want) throw Refusal(405, method + " is not allowed here (use " + want + ")");
  };
  if (what == "view") {
    expect("GET");
    return transmitters_.View(Query(query, "device", ""), Language(query));
  }
  if (what == "live") {
    expect("GET");
    std::vector<std::string> names;
    std::string list = Query(query, "names", "");
    // The names list is comma-separated. Commas are mapped to '/' to reuse Split, and empty names
    // are dropped, so "a,,b" gives a and b.
    std::replace(list.begin(), list.end(), ',', '/');
    for (const auto& n : Split(list)) {
      if (!n.empty()) names.push_back(n);
    }
    if (names.empty() || names.size() > 64) {
      throw Refusal(400, "names: one to 64 variable names, separated by commas");
    }
    return transmitters_.Live(Query(query, "device", ""), names, Language(query));
  }
  if (what == "method") {
    expect("GET");
    return methods_.Info(Query(query, "device", ""), Query(query, "method", ""), Language(query));
  }
  if (what == "answer") {
    expect("POST");
    return methods_.Answer(body);
  }
  if (what == "set") {
    expect("POST");
    const Json request = ParseBody(body, "{\"device\": ADDR, \"values\": {NAME: VALUE, ...}}");
    // The body must have exactly the two keys device (a string) and values (a non-empty object).
    if (!request.is_object() || request.size() != 2 || !request.contains("device") ||
        !request["device"].is_string() || !request.contains("values") ||
        !request["values"].is_object() || request["values"].empty()) {
      throw Refusal(400,
                    "the body is {\"device\": ADDR, \"values\": {NAME: VALUE, ...}} with at "
                    "least one value");
    }
    return transmitters_.Set(request["device"], request["values"]);
  }
  throw Refusal(404, "no such API path");
}

// Removes every "<folder>/" prefix, so "<folder>/a.json: bad" is shown as "a.json: bad".
std::string Api::Shown(const std::string& what) const {
  // Messages name a file by its place in the served folder only.
  std::string shown = what;
  for (std::size_t at; (at = shown.find(realFolder_ + "/")) != std::string::npos;) {
    shown.erase(at, realFolder_.size() + 1);
  }
  return shown;
}

// Uses mutex_ for the checks but does not start the transfer. An upload may name a file that does
// not exist yet, as long as the name ends in .json, while a download needs an existing data set.
// force is optional and false by default, and must be a boolean when given. The device must be one
// of the offered transmitters.
Api::TransferRequest Api::CheckTransfer(const std::string& name, const std::string& body,
                                        bool upload) {
  std::lock_guard<std::mutex> guard(mutex_);
  TransferRequest r;
  r.name = name;
  r.upload = upload;
  r.path = DataSetPath(name, !upload);
  RefuseWhileTransferring(r.path, name);
  if (upload && !fs::exists(r.path) && fs::path(name).extension() != ".json") {
    throw Refusal(400, "a new data set's name ends in .json");
  }
  Json request;
  try {
    if (engine::NestedBeyond(body)) throw std::invalid_argument("nested too deep");
    request = Json::parse(body);
  } catch (const std::exception&) {
    throw Refusal(400, "the body is not JSON: {\"device\": ADDR}");
  }
  if (!request.is_object() || !request.contains("device") || !request["device"].is_string() ||
      (request.contains("force") && !request["force"].is_boolean())) {
    throw Refusal(400, "the body is {\"device\": ADDR} (a download may add \"force\": true)");
  }
  r.device = transmitters_.CheckOffered(request["device"].get<std::string>()).Name();
  r.force = request.value("force", false);
  return r;
}

Json Api::RunTransfer(const TransferRequest& r, const std::function<void(const Json&)>& progress) {
  // The data set is this transfer's until it ends; the other data sets are served meanwhile.
  {
    std::lock_guard<std::mutex> guard(transferMutex_);
    // Marking the path in transferring_ is what makes Load, Set and later transfers treat this
    // data set as busy. A second transfer of the same path fails here with 409.
    if (!transferring_.emplace(r.path, r.upload ? "upload" : "download").second) {
      throw Refusal(409, r.name + " is busy: another transfer is using it");
    }
  }
  // Its destructor clears the mark on every way out, including refusals and exceptions.
  struct Release {
    Api& api;
    const std::string& path;
    ~Release() {
      std::lock_guard<std::mutex> guard(api.transferMutex_);
      api.transferring_.erase(path);
    }
  } release{*this, r.path};
  auto e = NewEngine();
  DataSetLock lock(r.path);
  std::string loaded;
  // A new upload target starts from the defaults, with the online-mode value set to 0. loaded
  // stays empty in that case and is passed to SaveDataSet as such.
  if (!r.upload || fs::exists(r.path)) {
    loaded = engine::LoadDataSet(*e, r.path);
  } else {
    engine::ApplyDefaults(*e);
    e->SetValue("__QZV__OnlineMode", host::Variant(std::int32_t{0}));
  }
  // A transmitter held by a method dialog is said busy at once rather than after a long wait.
  Transmitters::Held held(transmitters_, r.device, std::chrono::seconds(2));
  engine::TransferSummary s;
  std::optional<engine::TransmitterIdentity> identity;
  {
    engine::Transfer transfer(*e, held.Frames(), held.LinkOptions());
    transfer.SetStopRequest([this] { return stopping_.load(); });
    auto report = [&](const engine::TransferProgress& p) {
      progress(
          {{"phase", p.phase}, {"done", p.done}, {"total", p.total}, {"variable", p.variable}});
    };
    // For a download, the transmitter is identified first. A failed identification, a stopping
    // server, a refused identity check, or a different transmitter without force each end the
    // request here, before Download runs, with the reason in "refused".
    if (!r.upload) {
      // As `hartdd download` does: only into a transmitter the data set fits.
      std::string error;
      identity = engine::IdentifyTransmitter(*e, transfer.link(), &error);
      std::string refused;
      if (!identity) {
        refused = error;
      } else if (stopping_) {
        refused = "the server is stopping";
      } else {
        const auto check = engine::CheckIdentity(*e, *identity);
        refused = check.refused;
        if (refused.empty() && !check.otherTransmitter.empty() && !r.force) {
          refused = check.otherTransmitter +
                    " (copying a configuration into a replacement transmitter is what "
                    "\"force\": true is for)";
        }
      }
      if (!refused.empty()) {
        held.Keep();
        s.error = "refused: " + refused + "; nothing was written";
        Json out = hartdd::TransferSummaryJson(s);
        out["refused"] = refused;
        return out;
      }
    }
    // The Transfer object is destroyed at the end of this block, before Keep and Forget are called
    // on held.
    s = r.upload ? transfer.Upload(report) : transfer.Download(report);
  }
  held.Keep();
  if (!r.upload) held.Forget();
  // Only a successful transfer is saved. After an upload, the identity is taken from the uploaded
  // values. After a download, the identity read from the transmitter is stored, with the tag taken
  // from the data set's values.
  if (s.ok) {
    // The data set now belongs to the transmitter it was read from or written into.
    if (r.upload) {
      e->SetTransmitter(engine::IdentityInValues(*e));
    } else {
      identity->tag = engine::IdentityInValues(*e).tag;
      e->SetTransmitter(identity);
    }
    engine::SaveDataSet(*e, r.path, loaded);
  }
  Json out = hartdd::TransferSummaryJson(s);
  // An interrupted transfer's error is prefixed so the page can tell a server stop from a failed
  // transfer.
  if (s.interrupted) out["error"] = "stopped: the server is stopping; " + s.error;
  return out;
}

// /device/... is handled before mutex_ is taken. All other routes run one at a time under it. A
// Refusal keeps its status, a DataSetError becomes 422 with the folder removed from the message,
// and any other exception becomes 500.
Answer Api::Handle(const std::string& method, const std::string& path,
                   const std::multimap<std::string, std::string>& query, const std::string& body) {
  try {
    const auto parts = Split(path);  // "/datasets/a.json/tree" -> "", "datasets", ...
    const std::size_t n = parts.size();
    auto expect = [&](const char* want) {
      if (method != want) throw Refusal(405, method + " is not allowed here (use " + want + ")");
    };
    // The path must start with '/', which gives an empty first part, and have at least one more
    // part.
    if (n < 2 || !parts[0].empty()) throw Refusal(404, "no such API path");
    // A transmitter's work holds its own lock, not the data sets'.
    if (n == 3 && parts[1] == "device") return {200, Device(method, parts[2], query, body)};
    std::lock_guard<std::mutex> guard(mutex_);
    if (n == 2 && parts[1] == "items") {
      expect("GET");
      return {200, Items(Query(query, "kind", ""))};
    }
    if (n == 2 && parts[1] == "datasets") {
      expect("GET");
      return {200, DataSets()};
    }
    if (n >= 4 && parts[1] == "datasets") {
      const std::string& name = parts[2];
      if (n == 4 && parts[3] == "tree") {
        expect("GET");
        return {200, Tree(name, Query(query, "menu", ""), Language(query))};
      }
      if (n == 4 && parts[3] == "view") {
        expect("GET");
        return {200, View(name, Language(query))};
      }
      if (n == 5 && parts[3] == "describe") {
        expect("GET");
        return {200, Describe(name, parts[4])};
      }
      if (n == 4 && parts[3] == "set") {
        expect("POST");
        return {200, Set(name, body)};
      }
    }
    throw Refusal(404, "no such API path");
  } catch (const Refusal& r) {
    return {r.status, {{"error", r.what()}}};
  } catch (const engine::DataSetError& x) {
    return {422, {{"error", Shown(x.what())}}};
  } catch (const std::exception& x) {
    return {500, {{"error", x.what()}}};
  }
}

}  // namespace web
