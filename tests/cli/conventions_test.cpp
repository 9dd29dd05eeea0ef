// The conventions every subcommand keeps, through the binary: exit statuses by class of
// failure, the usage for hartdd alone and hartdd help, parser mistakes in the tool's words with
// the command's usage, near names offered, global options before or after the subcommand.
#include <gtest/gtest.h>

#include "cli/cli_support.h"

namespace {

using clitest::CliTest;
using Json = nlohmann::ordered_json;

class Conventions : public CliTest {};

TEST_F(Conventions, ExitStatusByClassOfFailure) {
  const std::string file = NewDataSet();
  const std::string other = NewDataSet("other.json");
  Ok({"set", other, "Out_Damping=3"});
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string says;  // on stderr ("" for a success)
  };
  const Case cases[] = {
      // Done.
      {{"get", file, "tag"}, 0, ""},
      {{"help", "tree"}, 0, ""},
      {{"diff", file, file}, 0, ""},
      // Refused or failed: names, values, files, the device or link; diff: they differ.
      {{"get", file, "Tag"}, 1, "no variable is named Tag; did you mean tag?"},
      {{"set", file, "out_damping=2"}, 1, "did you mean Out_Damping?"},
      {{"run", "Method_Presett", file}, 1, "no method is named Method_Presett"},
      {{"tree", "root_menu_offline"}, 1, "did you mean root_menu_OFFLINE"},
      {{"describe", "NoSuchItem"}, 1, "no item is named NoSuchItem"},
      {{"set", file, "PV_Mode=99"}, 1, "PV_Mode"},
      {{"get", Path("missing.json"), "tag"}, 1, "missing.json"},
      {{"upload", Path("new.json"), "--device", "hart-ip://127.0.0.1:1"}, 1, "127.0.0.1:1"},
      {{"diff", file, other}, 1, ""},
      // Usage errors: the command line itself.
      {{"tre"}, 2, "unknown command: tre; did you mean tree?"},
      {{"tree", "--frob"}, 2, "tree: unknown option --frob"},
      {{"get"}, 2, "get: FILE is missing; usage: hartdd get FILE [NAMES...]"},
      {{"tree", "--online", "5"}, 2, "--online takes a number from 0 to 2, not 5"},
      {{"tree", "--lang", "xx"}, 2, "--lang takes en, de, fr or kt, not xx"},
      {{"items", "--kind"}, 2, "--kind needs a value"},
      {{"dataset"}, 2, "dataset: a command is missing: new or put"},
      {{"help", "tre"}, 2, "did you mean tree?"},
      {{"--json", "device"}, 2, "device does not take --json"},
      {{"describe"}, 2, "name an item, or give --all"},
      {{"tree", "extra", "words"}, 2, "tree: unexpected argument"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const auto r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.code == 0) {
      EXPECT_EQ(r.err, "");
      continue;
    }
    if (c.says.empty()) continue;
    EXPECT_EQ(r.err.rfind("hartdd: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The parser's own English never shows through.
    for (const char* raw : {"were not expected", "was not expected", "is required", "not in {",
                            "not in range", "Could not convert", "A subcommand"}) {
      EXPECT_EQ(r.err.find(raw), std::string::npos) << r.err;
    }
  }
}

TEST_F(Conventions, UsageAloneAndThroughHelp) {
  const auto bare = Run({});
  EXPECT_EQ(bare.code, 0);
  EXPECT_EQ(bare.err, "");
  EXPECT_EQ(bare.out, Ok({"--help"}));
  EXPECT_NE(bare.out.find("Exit status: 0 done; 1 refused or failed"), std::string::npos);
  EXPECT_EQ(Ok({"help"}), bare.out);
  const std::string get = Ok({"help", "get"});
  EXPECT_EQ(get, Ok({"get", "--help"}));
  EXPECT_NE(get.find("Exit status:"), std::string::npos) << get;
  EXPECT_EQ(Ok({"help", "dataset", "new"}), Ok({"dataset", "new", "--help"}));
  // The manual page says the same.
  EXPECT_NE(Ok({"--manual-page"}).find("Exit status: 0 done; 1 refused or failed"),
            std::string::npos);
}

TEST_F(Conventions, GlobalOptionsBeforeOrAfterTheCommand) {
  const std::string file = NewDataSet();
  const std::string after = Ok({"get", file, "PV_Unit", "--lang", "de", "--json"});
  EXPECT_EQ(Ok({"--lang", "de", "--json", "get", file, "PV_Unit"}), after);
  EXPECT_EQ(Ok({"--lang", "de", "tree", "--dataset", file}),
            Ok({"tree", "--dataset", file, "--lang", "de"}));
  // The one after the command counts when both are given.
  EXPECT_EQ(Ok({"--lang", "de", "tree", "--dataset", file, "--lang", "en"}),
            Ok({"tree", "--dataset", file}));
  // A library named before the command is the one loaded.
  const auto wrong = Run({"--library", Path("none.so"), "info"});
  EXPECT_EQ(wrong.code, 1);
  EXPECT_NE(wrong.err.find("none.so"), std::string::npos) << wrong.err;
}

TEST_F(Conventions, OnlineModeTakesItsNumberEverywhere) {
  // 1 is the online mode, not a menu's name.
  const Json online = OkJson({"tree", "--online", "1", "--json"});
  EXPECT_EQ(online["name"], "root_menu_ONLINE");
  EXPECT_EQ(OkJson({"tree", "--online", "0", "--json"})["name"], "root_menu_OFFLINE");
  const Json described = OkJson({"describe", "tag", "--online", "2", "--json"});
  EXPECT_EQ(described[0]["name"], "tag");
}

TEST_F(Conventions, GetWithoutNamesPrintsEveryValue) {
  const std::string file = NewDataSet();
  const Json all = OkJson({"get", file, "--json"});
  EXPECT_EQ(all["tag"], "TT-101");
  EXPECT_EQ(all["Sensortype_0"], 12);
  EXPECT_EQ(all["sensortype_0_old"], 12) << "values no menu shows are there too";
  for (const auto& [name, value] : all.items()) EXPECT_FALSE(value.is_object()) << name;

  const std::string text = Ok({"get", file});
  // Headings from the menus, each value once, by label and name, with texts and units.
  EXPECT_NE(text.find("\n  Tag [tag]: \"TT-101\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" [Sensortype_0]: Pt100"), std::string::npos) << text;
  EXPECT_EQ(text.find("[tag]"), text.rfind("[tag]")) << text;
  EXPECT_NE(text.find("[sensortype_0_old]"), std::string::npos) << text;
  const auto heading = text.find("\nValues no menu shows\n");
  ASSERT_NE(heading, std::string::npos) << text;
  EXPECT_GT(heading, text.find("[tag]"));
}

}  // namespace
