// The simulated transmitter frame by frame: addressing, response codes, write protection,
// configuration-changed flag and counter, preset, diagnostics, units and its state file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "device/ktr520.h"
#include "device/parameters.h"
#include "engine/dataset.h"
#include "support/fixture.h"
#include "wire_helpers.h"

namespace {

using namespace wiretest;
using device::Ktr520;

Answer AskShort(Ktr520& d, std::uint8_t polling, std::uint8_t command = 0) {
  return Ask(d, command, {}, hart::ShortAddress(polling));
}

// Command 0 is served on a short frame only at the polling address in force. Writing polling
// address 3 with command 6 moves the reply from 0 to 3 and fixes the loop current.
TEST(SimulatorFrames, ShortFrameCommandZeroAtItsPollingAddressOnly) {
  Ktr520 d;
  const Answer a = AskShort(d, 0);
  ASSERT_TRUE(a.answered);
  EXPECT_EQ(a.code, 0);
  // The identity data of command 0 is pinned byte for byte, so any change to what the simulator
  // reports here fails this line.
  EXPECT_EQ(a.data, (Bytes{254, 17, 202, 5, 5, 2, 1, (1 << 3) | 0, 0, 0, 0, 1}));
  EXPECT_FALSE(AskShort(d, 3).answered);
  EXPECT_FALSE(AskShort(d, 0, 1).answered) << "short frames serve command 0 only";

  // Command 6 needs the lock released: the cases table shows it answers kWriteProtected while
  // locked.
  Unlock(d);
  ASSERT_EQ(Ask(d, 6, {3}).code, 0);
  EXPECT_FALSE(AskShort(d, 0).answered);
  const Answer moved = AskShort(d, 3);
  ASSERT_TRUE(moved.answered);
  EXPECT_TRUE(moved.status & device::kLoopCurrentFixed) << "multidrop fixes the loop current";
}

// The reply swaps the request delimiter 0x82 for 0x86 and must carry back the exact address it was
// sent, including the master flag passed as false. A long address that differs in either number,
// or the all-zero broadcast address, gets no reply at all.
TEST(SimulatorFrames, ReplyEchoesTheAddressAndAnswersOnlyItsOwn) {
  Ktr520 d;
  hart::Frame f;
  f.delimiter = 0x82;
  f.address = hart::LongAddress(17, 202, 1, false);  // secondary master
  f.command = 13;
  auto reply = hart::ParseFrame(d.Handle(hart::BuildFrame(f)));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->delimiter, 0x86);
  EXPECT_EQ(reply->address, f.address);
  EXPECT_EQ(reply->command, 13);

  EXPECT_FALSE(Ask(d, 13, {}, hart::LongAddress(17, 202, 2)).answered);
  EXPECT_FALSE(Ask(d, 13, {}, hart::LongAddress(17, 201, 1)).answered);
  // Only command 11 is answered on the broadcast address; the next test covers it.
  EXPECT_FALSE(Ask(d, 13, {}, hart::LongAddress(0, 0, 0)).answered) << "broadcast is for 11";
}

// A frame that arrives whole but fails its check gets response code 0x88 and no data.
TEST(SimulatorFrames, DamagedFrameGetsACommunicationErrorWithoutData) {
  Ktr520 d;
  hart::Frame f;
  f.delimiter = 0x82;
  f.address = FactoryAddress();
  f.command = 13;
  Bytes bytes = hart::BuildFrame(f);
  // Flipping bits in the last byte keeps the length, so the transmitter still sees a complete
  // frame whose check fails.
  bytes.back() ^= 0x5A;
  const Answer a = Parse(d.Handle(bytes));
  ASSERT_TRUE(a.answered);
  EXPECT_EQ(a.code, 0x88);
  EXPECT_TRUE(a.data.empty());
  // Dropping the last byte leaves too little to form a frame, and the transmitter gives no reply
  // at all.
  bytes.pop_back();  // truncated: nothing to answer
  EXPECT_TRUE(d.Handle(bytes).empty());
}

// On the broadcast address, command 11 answers only when the packed tag matches its own. The
// answer carries 12 data bytes.
TEST(SimulatorFrames, CommandElevenAnswersItsTagOnTheBroadcastAddress) {
  Ktr520 d;
  const Bytes broadcast = hart::LongAddress(0, 0, 0);
  const Answer mine = Ask(d, 11, hart::PackAscii("KTR520", 8), broadcast);
  ASSERT_TRUE(mine.answered);
  EXPECT_EQ(mine.data.size(), 12u);
  EXPECT_EQ(mine.data[2], 202);
  EXPECT_FALSE(Ask(d, 11, hart::PackAscii("OTHER", 8), broadcast).answered);
  // With too few bytes, command 11 sent to the transmitter's own address is refused with
  // kTooFewBytes. On broadcast it stays silent, because every device on the line would send that
  // error.
  EXPECT_EQ(Ask(d, 11, {1, 2}, FactoryAddress()).code, device::kTooFewBytes);
  EXPECT_FALSE(Ask(d, 11, {1, 2}, broadcast).answered) << "on a shared line all would answer";
}

// Each row names the command, its data, whether the lock is released first, and the code the
// rejection must carry. The unlocked flag is what separates the kWriteProtected rows from the
// range and length checks on the same commands.
TEST(SimulatorResponseCodes, EachRejectionHasItsCodeAndNoData) {
  struct Case {
    const char* what;
    bool unlocked;
    std::uint8_t command;
    Bytes data;
    std::uint8_t code;
  };
  const Case cases[] = {
      {"polling address without data", true, 6, {}, device::kTooFewBytes},
      {"polling address while locked", false, 6, {2}, device::kWriteProtected},
      {"polling address 16", true, 6, {16}, device::kInvalidSelection},
      {"message too short", true, 17, Bytes(23, 0), device::kTooFewBytes},
      {"message while locked", false, 17, Bytes(24, 0), device::kWriteProtected},
      {"tag/descriptor/date too short", true, 18, Bytes(20, 0), device::kTooFewBytes},
      {"final assembly number too short", true, 19, {1, 2}, device::kTooFewBytes},
      {"reset flag while locked", false, 38, {}, device::kWriteProtected},
      {"21 response preambles", true, 59, {21}, device::kTooLarge},
      {"4 response preambles", true, 59, {4}, device::kTooSmall},
      {"read parameter without index", false, 144, {}, device::kTooFewBytes},
      {"read unknown index 8", false, 144, {8}, device::kInvalidSelection},
      {"read index 144 (unit only)", false, 144, {144}, device::kInvalidSelection},
      {"write without index", true, 145, {}, device::kTooFewBytes},
      {"write unknown index 8", true, 145, {8, 251, 0}, device::kInvalidSelection},
      {"write read-only Out_Value", true, 145, Cat({0, 32}, FloatBytes(1)),
       device::kAccessRestricted},
      {"write read-only Channels", true, 145, {16, 251, 0}, device::kAccessRestricted},
      {"write Out_Damping short", true, 145, {23, 251, 0, 0}, device::kTooFewBytes},
      {"write Out_Damping locked", false, 145, Cat({23, 251}, FloatBytes(1)),
       device::kWriteProtected},
      {"Out_Damping 61", true, 145, Cat({23, 251}, FloatBytes(61)), device::kTooLarge},
      {"Out_Damping -1", true, 145, Cat({23, 251}, FloatBytes(-1)), device::kTooSmall},
      {"Out_Damping not a number", true, 145, Cat({23, 251}, Be(hart::kNotANumberBits, 4)),
       device::kInvalidValue},
      {"Hi_Alarm_Output 21.5", true, 145, Cat({27, 251}, FloatBytes(21.5f)), device::kTooSmall},
      {"PV_Mode 3", true, 145, {18, 251, 3}, device::kInvalidValue},
      {"Sensortype_0 50", true, 145, {48, 32, 50}, device::kInvalidValue},
      {"unit_0 mV for a Cu100", true, 145, {54, 36, 36}, device::kInvalidValue},
      {"Bias_0 10.5 degC", true, 145, Cat({53, 32}, FloatBytes(10.5f)), device::kTooLarge},
      {"R0 89", true, 145, Cat({99, 251}, FloatBytes(89)), device::kTooSmall},
      {"Out_Range_High above the TC K limit", true, 145, Cat({21, 32}, FloatBytes(1400)),
       device::kTooLarge},
      {"Out_Range_Low below the TC K limit", true, 145, Cat({20, 32}, FloatBytes(-300)),
       device::kTooSmall},
      {"key code 9991", false, 145, Cat({150, 251}, Be(9991, 2)), device::kTooLarge},
      {"last diagnostic other than 0", true, 145, Cat({145, 251}, Be(50, 2)),
       device::kInvalidValue},
      {"preset code 5", true, 145, Cat({149, 251}, Be(5, 2)), device::kInvalidValue},
      {"diagnostic without selection", false, 231, {}, device::kTooFewBytes},
      {"diagnostic selection 1", false, 231, {1}, device::kInvalidSelection},
      {"command 50", false, 50, {}, device::kNotImplemented},
      {"command 35", true, 35, {32, 0, 0, 0, 0}, device::kNotImplemented},
  };
  // A fresh transmitter per row keeps a write that one row gets through from changing the state
  // seen by the next row.
  for (const auto& c : cases) {
    Ktr520 d;
    if (c.unlocked) Unlock(d);
    const Answer a = Ask(d, c.command, c.data);
    ASSERT_TRUE(a.answered) << c.what;
    EXPECT_EQ(a.code, c.code) << c.what;
    // A rejection never carries data, whatever the command.
    EXPECT_TRUE(a.data.empty()) << c.what;
  }
}

// A new transmitter starts locked, and byte 15 of the command 15 reply mirrors the lock.
TEST(SimulatorWriteProtection, KeyCode738ReleasesAndAnyOtherCodeLocks) {
  Ktr520 d;
  EXPECT_TRUE(d.WriteProtected());
  EXPECT_EQ(Ask(d, 15).data.at(15), 1) << "command 15 reports the protection";
  // Each pass releases the lock with Unlock and shows that a damping write (index 23) goes
  // through. It then writes the code to parameter 150 and checks that the transmitter locks again.
  // The write is echoed, and a read of 150 returns the code, so the stored key code is whatever
  // was last written.
  for (std::uint16_t code : {0, 737, 739, 9990}) {
    Unlock(d);
    EXPECT_EQ(Ask(d, 15).data.at(15), 0);
    EXPECT_EQ(WriteParam(d, 23, 251, FloatBytes(2)).code, 0);
    const Answer lock = WriteParam(d, 150, 251, Be(code, 2));
    ASSERT_EQ(lock.code, 0);
    EXPECT_EQ(lock.data, Cat({150, 251}, Be(code, 2)));
    EXPECT_TRUE(d.WriteProtected()) << code;
    EXPECT_EQ(WriteParam(d, 23, 251, FloatBytes(3)).code, device::kWriteProtected);
    EXPECT_EQ(Ask(d, 144, {150}).data, Cat({150, 251}, Be(code, 2))) << "the code reads back";
  }
}

// The factory state has the configuration-changed flag set, and command 38 clears it.
TEST(SimulatorConfiguration, ChangesSetTheFlagAndCountCommand38ClearsIt) {
  Ktr520 d;
  Unlock(d);
  EXPECT_TRUE(Ask(d, 0).status & device::kConfigurationChanged) << "factory: changed";
  ASSERT_EQ(Ask(d, 38).code, 0);
  EXPECT_FALSE(Ask(d, 0).status & device::kConfigurationChanged);
  // static_revision counts configuration changes; the writes below must leave it as it is here.
  const auto counter = static_cast<std::uint32_t>(d.Number("static_revision"));

  // not configuration: indicators, download flag, key code
  EXPECT_EQ(WriteParam(d, 128, 32, FloatBytes(500)).code, 0);
  // Writes to 128, 247 and 150 are accepted without setting the flag or moving the counter.
  EXPECT_EQ(WriteParam(d, 247, 251, {1}).code, 0);
  EXPECT_EQ(WriteParam(d, 150, 251, Be(738, 2)).code, 0);
  EXPECT_FALSE(Ask(d, 0).status & device::kConfigurationChanged);
  EXPECT_EQ(d.Number("static_revision"), counter);

  // A damping write is a configuration change: the flag comes back and the counter grows by one.
  EXPECT_EQ(WriteParam(d, 23, 251, FloatBytes(5)).code, 0);
  EXPECT_TRUE(Ask(d, 0).status & device::kConfigurationChanged);
  EXPECT_EQ(d.Number("Configuration_Changed"), 1);
  // Parameter 147 reads the counter as two bytes. For example, a counter of 5 reads back as 6
  // after the damping write.
  EXPECT_EQ(Ask(d, 144, {147}).data, Cat({147, 251}, Be(counter + 1, 2)));
  // Command 18 with 21 bytes is accepted; the cases table shows 20 bytes is too few. It adds a
  // second change, so the counter reaches counter + 2.
  ASSERT_EQ(Ask(d, 18, Bytes(21, 0x82)).code, 0);
  EXPECT_EQ(d.Number("static_revision"), counter + 2);
  // the flag can also be cleared as parameter 146
  EXPECT_EQ(WriteParam(d, 146, 251, {0}).code, 0);
  EXPECT_FALSE(Ask(d, 0).status & device::kConfigurationChanged);
}

// Damping, the PV unit, Out_Mode and the message are changed first, so there is something for the
// preset to undo.
TEST(SimulatorConfiguration, PresetRestoresTheFactoryConfiguration) {
  Ktr520 d;
  Unlock(d);
  ASSERT_EQ(WriteParam(d, 23, 251, FloatBytes(12.5f)).code, 0);
  ASSERT_EQ(WriteParam(d, 19, 33, {33}).code, 0);  // PV in degF
  ASSERT_EQ(WriteParam(d, 22, 251, {0}).code, 0);
  ASSERT_EQ(Ask(d, 17, hart::PackAscii("KEEP ME", 32)).code, 0);
  // Switching the PV unit to degF converts the range: 100 degC becomes 212 degF.
  EXPECT_EQ(d.Number("Out_Range_High"), 212) << "range follows the PV unit";

  // Writing kPresetCode to 149 runs the preset. The echo reads 0 because the code is acted on and
  // not stored.
  const Answer preset = WriteParam(d, 149, 251, Be(device::kPresetCode, 2));
  ASSERT_EQ(preset.code, 0);
  EXPECT_EQ(preset.data, Cat({149, 251}, Be(0, 2))) << "a preset is done, not stored";
  Ktr520 factory;
  for (const char* name : {"Out_Damping", "PV_Unit", "Out_Mode", "Out_Range_High", "unit_0",
                           "Unit_1", "Sensortype_0", "Sensortype_1"}) {
    EXPECT_EQ(d.Number(name), factory.Number(name)) << name;
  }
  // After the preset, the listed parameters equal those of a new transmitter, but the user's
  // message text survives. The lock stays released, and Configuration_Changed is set.
  EXPECT_EQ(d.Text("message"), "KEEP ME") << "user texts are no configuration";
  EXPECT_FALSE(d.WriteProtected());
  EXPECT_EQ(d.Number("Configuration_Changed"), 1);
}

// Every writable parameter is written back with its own factory raw value and must be accepted
// unchanged.
TEST(SimulatorConfiguration, FactoryStateIsOneTheTransmitterAccepts) {
  Ktr520 d;
  EXPECT_EQ(d.Number("Sensortype_0"), 244);
  EXPECT_EQ(d.Number("Sensor_Connection_0"), 2);
  EXPECT_EQ(d.Number("Sensortype_1"), 137) << "4-wire on sensor 1 leaves a thermocouple";
  for (const char* unit : {"PV_Unit", "unit_0", "Unit_1", "rj_unit"}) {
    EXPECT_EQ(d.Number(unit), device::kDegC) << unit;
  }
  // every writable parameter accepts its own factory value
  Unlock(d);
  for (const auto& p : device::Parameters()) {
    // Preset, KeyCode_Edit and Last_Diagnostic1 are skipped because writing them acts, as the
    // other tests show. A preset resets parameters, any key code other than the release code
    // relocks, and the last diagnostic accepts only 0.
    if (!p.Writable() || p.name == "Preset" || p.name == "KeyCode_Edit" ||
        p.name == "Last_Diagnostic1") {
      continue;
    }
    const Bytes value = d.Raw(p.name);
    // A parameter with no write unit is sent with 251. Any other is sent with the first byte of
    // the current value of the unit parameter it names.
    const Bytes unit = p.writeUnit == "nul_unit" ? Bytes{251} : d.Raw(p.writeUnit);
    const Answer a = WriteParam(d, p.index, unit[0], value);
    EXPECT_EQ(a.code, 0) << p.name;
    EXPECT_EQ(d.Raw(p.name), value) << p.name;
  }
  // Writing everything back leaves the range and the sensor limit as they were.
  EXPECT_EQ(d.Number("Out_Range_High"), 100);
  EXPECT_EQ(d.Number("sensor_upper_limit"), 1372);
}

// The cold-start bit is set in the first reply only; the second command 0 already has it cleared.
TEST(SimulatorStatus, ColdStartIsReportedOnce) {
  Ktr520 d;
  EXPECT_TRUE(Ask(d, 0).status & device::kColdStart);
  EXPECT_FALSE(Ask(d, 0).status & device::kColdStart);
}

// A new transmitter reports four zero bytes for command 231, selection 0.
TEST(SimulatorDiagnostics, Command231ReportsTheCodeSetAndLastDiagnosticResets) {
  Ktr520 d;
  EXPECT_EQ(Ask(d, 231, {0}).data, (Bytes{0, 0, 0, 0})) << "a new transmitter is good";
  // After SetDiagnostic(15360), which is 0x3C00, the reply ends with the code's two bytes 0x3C
  // 0x00. The status gains the malfunction and more-status bits, and the output goes to 22 mA.
  d.SetDiagnostic(15360);  // 0060 sensor 2 open circuit; sensor 2 is the PV
  const Answer a = Ask(d, 231, {0});
  ASSERT_EQ(a.code, 0);
  EXPECT_EQ(a.data, (Bytes{2, 1, 0x3C, 0x00}));
  EXPECT_TRUE(a.status & device::kMalfunction);
  EXPECT_TRUE(a.status & device::kMoreStatus);
  EXPECT_EQ(Ask(d, 144, {145}).data, Cat({145, 251}, Be(60, 2)));
  EXPECT_FLOAT_EQ(d.Number("Out_Value_4_20"), 22) << "failure current, high alarm";

  // A new diagnostic replaces the last one: both the command 231 reply and Last_Diagnostic1
  // change.
  d.SetDiagnostic(20996);  // 1106 up/download active
  EXPECT_EQ(Ask(d, 231, {0}).data, (Bytes{0, 2, 0x52, 0x04}));
  EXPECT_EQ(d.Number("Last_Diagnostic1"), 1106);

  // Clearing Last_Diagnostic1 by writing 0 to parameter 145 is a write, so the lock must be
  // released.
  Unlock(d);
  EXPECT_EQ(WriteParam(d, 145, 251, Be(0, 2)).code, 0);
  EXPECT_EQ(d.Number("Last_Diagnostic1"), 0);
}

// A value sent with a unit other than the transmitter's is converted on entry.
TEST(SimulatorUnits, TemperaturesGivenInAnotherUnitAreConverted) {
  Ktr520 d;
  Unlock(d);
  // 1.8 degF of offset is 1 K
  const Answer bias = WriteParam(d, 53, 33, FloatBytes(1.8f));
  ASSERT_EQ(bias.code, 0);
  EXPECT_EQ(bias.data[1], 32) << "answered in the transmitter's unit";
  EXPECT_NEAR(hart::BitsFloat(hart::ReadUnsigned(bias.data.data() + 2, 4)), 1.0, 1e-6);
  // a range value in kelvin
  ASSERT_EQ(WriteParam(d, 21, 35, FloatBytes(373.15f)).code, 0);
  EXPECT_NEAR(d.Number("Out_Range_High"), 100, 1e-3);
  // PV unit change: the range and both sensor units follow
  ASSERT_EQ(WriteParam(d, 19, 0, {35}).code, 0);
  EXPECT_NEAR(d.Number("Out_Range_High"), 373.15, 1e-3);
  EXPECT_EQ(d.Number("unit_0"), device::kKelvin);
  EXPECT_EQ(d.Number("Unit_1"), device::kKelvin);
  EXPECT_NEAR(d.Number("Bias_0"), 1.0, 1e-6) << "an offset keeps its size in kelvin";
}

// The unit byte sent with a sensor-type write sets that sensor's unit.
TEST(SimulatorUnits, SensorTypeIsSentWithItsUnit) {
  Ktr520 d;
  Unlock(d);
  ASSERT_EQ(WriteParam(d, 64, 37, {1}).code, 0);  // sensor 2: 10...400 ohm, in ohm
  EXPECT_EQ(d.Number("Unit_1"), device::kOhm);
  // A unit that does not suit the new type falls back to degC instead of rejecting the write.
  ASSERT_EQ(WriteParam(d, 64, 37, {137}).code, 0);  // back to TC K: ohm does not suit it
  EXPECT_EQ(d.Number("Unit_1"), device::kDegC);
  ASSERT_EQ(WriteParam(d, 64, 33, {137}).code, 0);
  EXPECT_EQ(d.Number("Unit_1"), device::kDegF);
}

// The 24 data bytes of command 3 are the 4-byte loop current, then four variables of 5 bytes each:
// one unit byte and a float. The floats therefore sit at offsets 5, 10, 15 and 20.
TEST(SimulatorDynamicVariables, Command3CarriesPvRjAndBothSensors) {
  Ktr520 d;
  d.SetProcessTemperature(0, 40);
  d.SetProcessTemperature(1, 50);
  const Answer a = Ask(d, 3);
  ASSERT_EQ(a.data.size(), 24u);
  auto f = [&](std::size_t at) { return hart::BitsFloat(hart::ReadUnsigned(&a.data[at], 4)); };
  EXPECT_EQ(a.data[4], device::kDegC);
  EXPECT_FLOAT_EQ(f(5), 50) << "PV = SV2 (or SV1)";
  // The secondary variable is the reference junction, which reads 23 here without being set.
  EXPECT_FLOAT_EQ(f(10), 23) << "secondary: the reference junction";
  EXPECT_FLOAT_EQ(f(15), 40);
  EXPECT_FLOAT_EQ(f(20), 50);
  // 50 % of 0...100 degC on an inverted output: 12 mA
  EXPECT_FLOAT_EQ(f(0), 12);
}

class SimulatorStateFile : public ::testing::Test {
 protected:
  // Each test gets its own folder, named by process id and test name, so runs and tests never
  // share a state file. TearDown deletes the folder with everything left in it.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("ktr520-state-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
  }
  std::filesystem::path dir_;
};

// SV1_Coeff_x2 is given NaN bits through a write to index 58. The comparison after loading is by
// raw bytes, so NaN must come back as the same bits.
TEST_F(SimulatorStateFile, SavedStateLoadsBackBitForBit) {
  Ktr520 d;
  Unlock(d);
  d.SetNumber("SV1_Coeff_x2", 0);
  ASSERT_EQ(WriteParam(d, 58, 251, Be(hart::kNotANumberBits, 4)).code, 0);
  d.SetText("tag", "LOOP 7");
  d.SetDate(24, 12, 2031);
  d.SetNumber("device_id", 0x123456);
  const std::string path = Path("state.json");
  engine::WriteFileAtomically(path, d.StateText());

  Ktr520 other;
  // A loaded file restores every parameter, the unlocked state included.
  other.LoadState(testsupport::ReadFile(path));
  for (const auto& p : device::Parameters()) {
    EXPECT_EQ(other.Raw(p.name), d.Raw(p.name)) << p.name;
  }
  EXPECT_EQ(other.Raw("SV1_Coeff_x2"), Be(hart::kNotANumberBits, 4));
  EXPECT_FALSE(other.WriteProtected());
  // nothing but the file itself is left in the folder
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);
}

// Each bad file must throw DeviceError and leave the transmitter as it was, with Out_Damping still
// 7 and PV_Mode still 64. The "unknown parameter" row places a valid damping of 3 before the bad
// entry, so a partial apply would show here.
TEST_F(SimulatorStateFile, BadFilesAreRejectedAndChangeNothing) {
  struct Case {
    const char* what;
    std::string text;
  };
  const std::string head = R"({"format": "KTR520 simulated transmitter", "version": 1, )";
  const Case cases[] = {
      {"not JSON", "{ this is not json"},
      {"truncated", head},
      {"other format", R"({"format": "x", "version": 1, "parameters": {}})"},
      {"other version",
       R"({"format": "KTR520 simulated transmitter", "version": 2, "parameters": {}})"},
      {"unknown parameter", head + R"("parameters": {"Out_Damping": 3, "Nonsense": 1}})"},
      {"text for a number", head + R"("parameters": {"Out_Damping": "three"}})"},
      {"fraction for an integer", head + R"("parameters": {"PV_Mode": 1.5}})"},
      {"too large for its size", head + R"("parameters": {"PV_Mode": 300}})"},
      {"not packable", head + R"("parameters": {"tag": "tab\there"}})"},
      {"bad date", head + R"("parameters": {"date": [1, 13, 2000]}})"},
  };
  for (const auto& c : cases) {
    Ktr520 d;
    d.SetNumber("Out_Damping", 7);
    EXPECT_THROW(d.LoadState(c.text), device::DeviceError) << c.what;
    EXPECT_EQ(d.Number("Out_Damping"), 7) << c.what;
    EXPECT_EQ(d.Number("PV_Mode"), 64) << c.what;
  }
  Ktr520 d;
  // Empty text is rejected like any other bad file.
  EXPECT_THROW(d.LoadState(""), device::DeviceError);
}

// The old file is 100000 bytes of 'x', longer than any saved state. A save that did not replace it
// whole would leave trailing bytes, and loading would fail.
TEST_F(SimulatorStateFile, SaveReplacesTheOldFileWhole) {
  const std::string path = Path("state.json");
  Write(path, std::string(100000, 'x'));
  Ktr520 d;
  engine::WriteFileAtomically(path, d.StateText());
  Ktr520 back;
  back.LoadState(testsupport::ReadFile(path));
  EXPECT_EQ(back.Number("PV_Mode"), 64);
  // A folder that does not exist makes the save throw DataSetError.
  EXPECT_THROW(engine::WriteFileAtomically(Path("no-such-folder/state.json"), d.StateText()),
               engine::DataSetError);
}

}  // namespace
