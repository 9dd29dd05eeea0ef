// hartdd dataset new, hartdd dataset put: creating and preparing offline data set files.
#include <filesystem>
#include <iostream>

#include "cli/common.h"
#include "cli/device_address.h"
#include "cli/labels.h"
#include "engine/file_lock.h"
#include "engine/transfer.h"
#include "engine/values.h"

namespace hartdd {

namespace {

// Takes the file lock, refuses an existing file unless forced, reads the factory configuration
// into a fresh engine, saves it as the data set, then reports how many of the saved values are
// variables.
int NewCommand(const std::string& library, const std::string& file, bool force) {
  // The lock is taken before the existence check and held until return, so the check and the later
  // save both happen under it.
  engine::FileLock lock(file);
  if (!force && std::filesystem::exists(file)) {
    throw engine::DataSetError(file + ": exists already (give --force to replace it)");
  }
  Host h = Open(library);
  const auto summary = engine::LoadFactoryConfiguration(*h.engine, FactoryTransmitter());
  if (!summary.ok) {
    // The message shows `error` when it is non-empty and otherwise falls back to `abortMessage`.
    throw std::runtime_error("the factory configuration could not be read: " +
                             (summary.error.empty() ? summary.abortMessage : summary.error));
  }
  engine::SaveDataSet(*h.engine, file);
  std::size_t count = 0;
  // IsVariable's result is added as 0 or 1, so `count` is the number of values that are variables,
  // not the number of all values.
  for (const auto& [name, value] : h.engine->Values()) count += engine::IsVariable(*h.engine, name);
  if (!Global().quiet)
    std::cout << "wrote " << file << ": the factory configuration of the KTR520, " << count
              << " values, offline\n";
  return 0;
}

// Loads the data set under the lock, applies each NAME=VALUE in the given order, writes the file,
// and prints what changed against a snapshot taken before the first assignment.
int PutCommand(const std::string& library, const std::string& file,
               const std::vector<std::string>& assignments, bool json) {
  Host h = Open(library);
  auto& e = *h.engine;
  engine::FileLock lock(file);
  // The string LoadDataSet returns is handed back to SaveDataSet when the file is written.
  const std::string loaded = engine::LoadDataSet(e, file);
  // The snapshot must be taken before any SetValue, because Changes compares it with the values
  // after all assignments.
  const auto before = e.Values();
  for (const auto& text : assignments) {
    auto [name, value] = engine::SplitAssignment(text);
    // Any assignment that throws here or in the conversion below leaves the command before
    // SaveDataSet, so the file is not rewritten.
    RequireVariable(e, name);
    // The text is read as a value of the named variable, then fitted to that variable's type
    // before it is stored.
    e.SetValue(name, engine::ValueForVariable(e, name, engine::ValueFromText(e, name, value)));
  }
  engine::SaveDataSet(e, file, loaded);
  PrintChanges(e, engine::Changes(e, before, e.Values()), json, {});
  return 0;
}

struct NewOptions {
  std::string file;
  bool force = false;
};

struct PutOptions {
  std::string file;
  std::vector<std::string> assignments;
  bool json = false;
};

}  // namespace

void AddDatasetCommands(Cli& cli) {
  std::string& library = cli.library();
  auto* dataset = cli.AddGroup("dataset", "create and prepare offline data set files");

  // The options live in a shared_ptr that the callback captures, so the parser fills the same
  // object the callback reads later.
  auto n = std::make_shared<NewOptions>();
  auto* create = cli.Add(
      "new",
      "write a new offline data set holding the transmitter's factory configuration (the "
      "configuration the simulated transmitter starts with, read from it as an upload does)",
      [n, &library] { return NewCommand(library, n->file, n->force); }, dataset);
  AddLibrary(create, library);
  create->add_option("file", n->file, "the data set file to write")->required();
  create->add_flag("--force", n->force, "replace the file if it exists");

  auto p = std::make_shared<PutOptions>();
  auto* put = cli.Add(
      "put",
      "write values as given, with no check against the description and no actions (for "
      "test and training states); values are read as `set` reads them and must suit the "
      "variable's type",
      [p, &library] { return PutCommand(library, p->file, p->assignments, p->json); }, dataset);
  AddLibrary(put, library);
  put->add_option("file", p->file, "the data set file")->required();
  put->add_option("assignments", p->assignments, "NAME=VALUE ...")->required();
  put->add_flag("--json", p->json, "print {\"changed\": {NAME: [old, new]}}");
}

}  // namespace hartdd
