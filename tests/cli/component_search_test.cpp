// Which component hartdd loads when --library is not given, and what --version reports: the
// rules apply in order ($HARTDD_COMPONENT, the registry entry, the installed tree, the build
// folder), each passed over where it names no file, and `info` says which one found it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "engine/engine.h"
#include "engine/version.h"

namespace {

namespace fs = std::filesystem;

class ComponentSearch : public clitest::CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    Keep("HARTDD_REGISTRY");
    Keep("HARTDD_COMPONENT");
    registry_ = Path("registry");
    ::setenv("HARTDD_REGISTRY", registry_.c_str(), 1);
    ::unsetenv("HARTDD_COMPONENT");
    built_ = fs::canonical(engine::Component::DefaultPath()).string();
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    CliTest::TearDown();
  }
  void Keep(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  // A copy of the built component at `name` in the test's folder.
  std::string CopyOfComponent(const std::string& name) {
    const std::string path = Path(name);
    fs::create_directories(fs::path(path).parent_path());
    fs::copy_file(built_, path);
    return path;
  }
  // `info --json` run by `program`: where the component came from and which rule found it.
  std::pair<std::string, std::string> Found(const std::string& program = KTR_HARTDD_PATH,
                                            const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"info", "--json"};
    args.insert(args.end(), extra.begin(), extra.end());
    const clitest::Result r = RunProgram(program, args);
    EXPECT_EQ(r.code, 0) << r.err;
    if (r.code != 0) return {};
    const auto j = nlohmann::json::parse(r.out);
    return {j["loadedFrom"].get<std::string>(), j["foundBy"].get<std::string>()};
  }

  // Runs `program` (hartdd or a copy of it) with `args`.
  clitest::Result RunProgram(const std::string& program, const std::vector<std::string>& args) {
    if (program == KTR_HARTDD_PATH) return Run(args);
    std::string command = "'" + program + "'";
    for (const auto& a : args) command += " '" + a + "'";
    command += " >'" + Path("out") + "' 2>'" + Path("err") + "'";
    const int status = std::system(command.c_str());
    clitest::Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    r.out = testsupport::ReadFile(Path("out"));
    r.err = testsupport::ReadFile(Path("err"));
    return r;
  }

  std::string registry_, built_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ComponentSearch, RulesApplyInOrder) {
  const std::string fromEnv = CopyOfComponent("env/QZVQMV_H11ca0102.so");
  const std::string registered = CopyOfComponent("registered/QZVQMV_H11ca0102.so");
  const std::string given = CopyOfComponent("given/QZVQMV_H11ca0102.so");

  // Nothing registered, no variable: the build folder.
  EXPECT_EQ(Found(), std::make_pair(built_, std::string("the build folder")));

  // The registry entry that `register` wrote.
  Ok({"register", "--library", registered});
  EXPECT_EQ(Found(), std::make_pair(registered, "the registry entry in " + registry_));

  // $HARTDD_COMPONENT before the registry.
  ::setenv("HARTDD_COMPONENT", fromEnv.c_str(), 1);
  EXPECT_EQ(Found(), std::make_pair(fromEnv, std::string("$HARTDD_COMPONENT")));

  // --library before everything.
  EXPECT_EQ(Found(KTR_HARTDD_PATH, {"--library", given}),
            std::make_pair(given, std::string("--library")));

  // Unregistered: back to the build folder.
  ::unsetenv("HARTDD_COMPONENT");
  Ok({"unregister", "--library", registered});
  EXPECT_EQ(Found().second, "the build folder");
}

TEST_F(ComponentSearch, RegistryThatNamesNoFileIsPassedOver) {
  const std::string registered = CopyOfComponent("gone/QZVQMV_H11ca0102.so");
  Ok({"register", "--library", registered});
  fs::remove(registered);
  EXPECT_EQ(Found(), std::make_pair(built_, std::string("the build folder")));

  // A registry that cannot be read does not stop the search either.
  testsupport::WriteFile(registry_, "no tabs here\n");
  EXPECT_EQ(Found(), std::make_pair(built_, std::string("the build folder")));
}

TEST_F(ComponentSearch, InstalledTreeBesideTheProgram) {
  // hartdd in PREFIX/bin finds PREFIX/lib/hartdd/QZVQMV_H11ca0102.so before the build folder.
  fs::create_directories(Path("prefix/bin"));
  const std::string program = Path("prefix/bin/hartdd");
  fs::copy_file(KTR_HARTDD_PATH, program);
  fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
  const std::string installed = CopyOfComponent("prefix/lib/hartdd/QZVQMV_H11ca0102.so");
  EXPECT_EQ(Found(program), std::make_pair(installed, "the installed tree (../lib/hartdd/ from " +
                                                          Path("prefix/bin") + ")"));

  // A registered component still comes first.
  const std::string registered = CopyOfComponent("registered/QZVQMV_H11ca0102.so");
  Ok({"register", "--library", registered});
  EXPECT_EQ(Found(program).first, registered);
}

TEST_F(ComponentSearch, InfoSaysWhichRuleFoundIt) {
  const std::string out = Ok({"info"});
  EXPECT_NE(out.find("loaded from:        " + built_ + "\nfound by:           the build folder\n"),
            std::string::npos)
      << out;
}

TEST_F(ComponentSearch, VersionNamesEveryPart) {
  const std::string out = Ok({"--version"});
  EXPECT_EQ(out, std::string("hartdd ") + HARTDD_VERSION + "\nengine " + HARTDD_VERSION +
                     " (libhartdd-engine.so." + std::to_string(HARTDD_ENGINE_ABI) +
                     ")\ncomponent 1.4.188.39 (" + built_ +
                     ", found by the build folder)\ninterface 1.0\n");

  // Without a component it still answers, and says why it has no component version.
  const std::string text = Path("text.so");
  testsupport::WriteFile(text, "not a library\n");
  ::setenv("HARTDD_COMPONENT", text.c_str(), 1);
  const clitest::Result r = Run({"--version"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\ncomponent not loaded: cannot load the component " + text),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.rfind("hartdd ", 0), 0u);
  EXPECT_NE(r.out.find("\ninterface 1.0\n"), std::string::npos);
}

}  // namespace
