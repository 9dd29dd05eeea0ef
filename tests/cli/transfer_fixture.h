// Transfers against the simulated transmitter: its state kept in a file the test prepares and
// reads back afterwards.
#pragma once

#include <memory>
#include <string>

#include "cli/cli_support.h"
#include "device/ktr520.h"

namespace clitest {

class Transfer : public CliTest {
 protected:
  // A transmitter state file: the factory state changed by `prepare`.
  template <class F>
  std::string State(F prepare) {
    device::Ktr520 transmitter;
    prepare(transmitter);
    const std::string path = Path("state.json");
    testsupport::WriteFile(path, transmitter.StateText());
    return path;
  }
  std::string State() {
    return State([](device::Ktr520&) {});
  }
  // The transmitter as the server left it.
  std::unique_ptr<device::Ktr520> Load(const std::string& state) {
    auto t = std::make_unique<device::Ktr520>();
    t->LoadState(testsupport::ReadFile(state));
    return t;
  }
  // A factory data set released for offline edits with the key code 738.
  std::string Unlocked(const std::string& name = "set.json") {
    const std::string file = Path(name);
    Ok({"dataset", "new", file});
    Ok({"set", file, "__QZVsingleStorage_KeyCode_Edit_offline=738"});
    return file;
  }
};

}  // namespace clitest
