// Enumeration texts copied from the HART code tables, through the binary: a unit and a
// transfer function show in the language asked for.
#include <gtest/gtest.h>

#include "cli/cli_support.h"

namespace {

using clitest::CliTest;
using Json = nlohmann::ordered_json;

// The first node of that name anywhere below `node`, or null.
const Json* Find(const Json& node, const std::string& name) {
  if (node.contains("name") && node["name"] == name) return &node;
  if (!node.contains("items")) return nullptr;
  for (const auto& c : node["items"]) {
    if (const Json* found = Find(c, name)) return found;
  }
  return nullptr;
}

class CodeTableLanguages : public CliTest {};

TEST_F(CodeTableLanguages, TreeShowsUnitAndTransferFunctionTextsInEachLanguage) {
  const std::string file = NewDataSet();
  Ok({"dataset", "put", file, "input_transfer_function=0"});
  struct Case {
    std::string language, unit, transfer;
  };
  const Case cases[] = {{"en", "degC [32]", "Linear [0]"},
                        {"de", "°C [32]", "Linear [0]"},
                        {"fr", "°C [32]", "Linéaire [0]"},
                        {"kt", "degC [32]", "sennkei [0]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    const Json root = OkJson({"tree", "--dataset", file, "--lang", c.language, "--json"});
    const Json* unit = Find(root, "PV_Unit");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ((*unit)["shown"], c.unit);
    const Json* transfer = Find(root, "input_transfer_function");
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ((*transfer)["shown"], c.transfer);
  }
  // German text output names the unit in German too.
  const std::string text = Ok({"tree", "--dataset", file, "--lang", "de"});
  EXPECT_NE(text.find(": °C [32]"), std::string::npos) << text;
  EXPECT_EQ(text.find("degC"), std::string::npos) << text;
}

}  // namespace
