// hartdd scan: the transmitters of a line behind `hartdd device --devices N`, found by their
// polling addresses and named by their tags; a silent address costs its reply timeout only.
#include <gtest/gtest.h>

#include "cli/cli_support.h"

namespace {

using clitest::CliTest;
using clitest::DeviceServer;
using Json = nlohmann::ordered_json;

using Scan = CliTest;

// The three transmitters of `hartdd device --devices 3`, as scan --json lists them.
void ExpectTheLine(const Json& found) {
  // In a void helper an ASSERT failure returns from ExpectTheLine only, so the calling test goes
  // on to its next address or step and is still marked failed.
  ASSERT_TRUE(found.is_array());
  ASSERT_EQ(found.size(), 3u) << found.dump();
  // Tags are indexed by polling address: address 0 keeps the factory tag and addresses 1 and 2
  // carry the numbered tags.
  const char* tags[] = {"KTR520", "KTR-01", "KTR-02"};
  for (int i = 0; i < 3; ++i) {
    // SCOPED_TRACE adds the index to every failure inside the loop, so a failure names the
    // transmitter it belongs to.
    SCOPED_TRACE(i);
    EXPECT_EQ(found[i]["address"], i);
    EXPECT_EQ(found[i]["manufacturer_id"], 17);
    EXPECT_EQ(found[i]["device_type"], 202);
    // Device ids run one above the address: address 2 has device id 3, which the text table below
    // prints as 0x000003.
    EXPECT_EQ(found[i]["device_id"], i + 1);
    EXPECT_EQ(found[i]["universal_revision"], 5);
    EXPECT_EQ(found[i]["device_revision"], 2);
    EXPECT_EQ(found[i]["software_revision"], 1);
    EXPECT_EQ(found[i]["hardware_revision"], 1);
    EXPECT_EQ(found[i]["tag"], tags[i]);
  }
}

TEST_F(Scan, FindsEveryTransmitterOfALineWithItsTag) {
  // The server starts with three transmitters on one line, at polling addresses 0, 1 and 2.
  DeviceServer server(std::vector<std::string>{"--devices", "3"});
  // A port of 0 means the child process never reported a listening port.
  ASSERT_NE(server.port(), 0) << "hartdd device --devices 3 did not start";
  // Address 3 answers nobody: the scan waits its timeout there and goes on; over TCP and UDP.
  for (const std::string& address :
       {server.address(), "hart-ip-udp://127.0.0.1:" + std::to_string(server.port())}) {
    SCOPED_TRACE(address);
    // The range 0-3 includes address 3, where nothing answers, yet the list still holds exactly
    // the three answering transmitters.
    ExpectTheLine(OkJson({"scan", "--device", address, "--range", "0-3", "--json"}));
  }

  // Without --json the scan prints a fixed-width table, and the range 1-2 leaves out address 0.
  const std::string table = Ok({"scan", "--device", server.address(), "--range", "1-2"});
  EXPECT_EQ(table,
            "address  manufacturer  device type  device id  universal  device  software  "
            "hardware  tag\n"
            "1        17 (0x11)     202 (0xCA)   0x000002   5          2       1         1   "
            "      KTR-01\n"
            "2        17 (0x11)     202 (0xCA)   0x000003   5          2       1         1   "
            "      KTR-02\n");
}

TEST_F(Scan, InProcessAndEmptyRanges) {
  // "sim" is an in-process transmitter; with no --range the scan lists only it, under the factory
  // tag.
  Json found = OkJson({"scan", "--device", "sim", "--json"});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["tag"], "KTR520");
  // A range where nothing answers gives an empty JSON array, and the text form prints a sentence
  // in place of an empty table.
  EXPECT_EQ(OkJson({"scan", "--device", "sim", "--range", "5-9", "--json"}), Json::array());
  EXPECT_EQ(Ok({"scan", "--device", "sim", "--range", "5-9"}),
            "no transmitter answered at polling addresses 5-9\n");
}

TEST_F(Scan, MistakesAreClearErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The cases are a reversed range, a last address of 64, a lone number, an unknown address, 17
  // devices for one line, and a state file with more than one device.
  const Case cases[] = {
      {{"scan", "--device", "sim", "--range", "9-3"}, "--range: \"9-3\" is not FIRST-LAST"},
      {{"scan", "--device", "sim", "--range", "0-64"}, "--range: \"0-64\" is not FIRST-LAST"},
      {{"scan", "--device", "sim", "--range", "7"}, "--range: \"7\" is not FIRST-LAST"},
      {{"scan", "--device", "nowhere"}, "\"nowhere\" is not a device address"},
      {{"device", "--listen", "127.0.0.1:0", "--devices", "17"}, "--devices"},
      {{"device", "--listen", "127.0.0.1:0", "--devices", "2", "--state", "x.json"},
       "--state keeps one transmitter; it cannot go with --devices 2"},
  };
  for (const auto& c : cases) {
    const auto r = Run(c.args);
    // The last argument labels the failing case.
    EXPECT_NE(r.code, 0) << c.args.back();
    // Only a substring of stderr is required, so further wording around the message does not break
    // the test.
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
}

}  // namespace
