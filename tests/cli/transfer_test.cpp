// hartdd dataset new, download, upload and run against the simulated transmitter served over
// HART-IP on loopback by `hartdd device`: a download then an upload, a write-protected
// transmitter, a wrong device type, a channel mismatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cli/transfer_fixture.h"

namespace {

using clitest::DeviceServer;
using clitest::Transfer;
using Json = nlohmann::ordered_json;

// `dataset new` writes the factory values that a default-built Ktr520 holds, and it refuses to
// overwrite an existing file.
TEST_F(Transfer, NewDataSetIsTheTransmittersFactoryConfiguration) {
  const std::string file = Path("new.json");
  EXPECT_NE(Ok({"dataset", "new", file}).find("factory configuration"), std::string::npos);
  // The reference is a freshly constructed transmitter, so the test follows the factory values
  // without repeating their numbers.
  device::Ktr520 factory;
  Json got =
      OkJson({"get", file, "Sensortype_0", "Sensortype_1", "PV_Mode", "Out_Range_High", "tag",
              "write_protect", "__QZVsingleStorage_write_protect_offline",
              "QZVsingleStorage__Channels_LOCAL", "pv_mode_old", "__QZV__OnlineMode", "--json"});
  EXPECT_EQ(got["Sensortype_0"], factory.Number("Sensortype_0"));
  EXPECT_EQ(got["Sensortype_1"], factory.Number("Sensortype_1"));
  EXPECT_EQ(got["PV_Mode"], factory.Number("PV_Mode"));
  EXPECT_EQ(got["Out_Range_High"], factory.Number("Out_Range_High"));
  EXPECT_EQ(got["tag"], factory.Text("tag"));
  // The data set stores write protection as 1 or 0, while the transmitter reports it as a bool.
  EXPECT_EQ(got["write_protect"], factory.WriteProtected() ? 1 : 0);
  // The offline copy of the write protection starts out equal to the transmitter's own value.
  EXPECT_EQ(got["__QZVsingleStorage_write_protect_offline"], got["write_protect"]);
  EXPECT_EQ(got["QZVsingleStorage__Channels_LOCAL"], factory.Number("Channels"));
  // pv_mode_old is the snapshot an upload would take, so a new data set starts with it equal to
  // PV_Mode.
  EXPECT_EQ(got["pv_mode_old"], got["PV_Mode"]) << "the upload snapshot";
  // A new data set is marked offline (0).
  EXPECT_EQ(got["__QZV__OnlineMode"], 0);

  auto again = Run({"dataset", "new", file});
  // A second `dataset new` on the same path fails with exit code 1.
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;
}

// This is a full round trip: offline edits are downloaded over HART-IP, read back by an upload
// into a new file, and then the state file is checked after the server stops.
TEST_F(Transfer, DownloadThenUploadOverHartIp) {
  const std::string state = State();
  // The factory state is write-protected, so the download only works because Unlocked() stored the
  // key code in the data set.
  ASSERT_TRUE(Load(state)->WriteProtected()) << "the factory transmitter is locked";
  const std::string file = Unlocked();
  // The tag is quoted because string values are given as JSON text.
  Ok({"set", file, "tag=\"TT-42\"", "Sensortype_0=137", "Out_Damping=2.5"});
  DeviceServer server(state);
  ASSERT_NE(server.port(), 0);

  auto down = Run({"download", file, "--device", server.address()});
  ASSERT_EQ(down.code, 0) << down.err;
  EXPECT_NE(down.out.find("download done: "), std::string::npos) << down.out;
  // Progress lines go to stderr while the summary goes to stdout.
  EXPECT_NE(down.out.find(" bytes sent, "), std::string::npos) << down.out;
  EXPECT_NE(down.err.find("download: "), std::string::npos) << "plain progress lines";

  // Read back into a new data set: what was written is what the transmitter holds now.
  const std::string back = Path("back.json");
  Json up = OkJson({"upload", back, "--device", server.address(), "--json"});
  EXPECT_EQ(up["ok"], true);
  EXPECT_GT(up["variables"].get<int>(), 90);
  // The thresholds are lower bounds, so adding variables or commands to the device description
  // does not break the test.
  EXPECT_GT(up["commands"].get<int>(), 50);
  // An upload receives more bytes than it sends.
  EXPECT_GT(up["bytesReceived"].get<int>(), up["bytesSent"].get<int>());
  Json got = OkJson({"get", back, "tag", "Sensortype_0", "Out_Damping", "write_protect", "--json"});
  // write_protect reads 1 again because the download re-locks the transmitter when it finishes.
  EXPECT_EQ(got, Json::parse(R"({"tag": "TT-42", "Sensortype_0": 137, "Out_Damping": 2.5,
                                 "write_protect": 1})"))
      << "locked again after the download";
  // The server is stopped before the state is loaded, because the state file is only read after
  // the child has exited with 0.
  EXPECT_EQ(server.Stop(), 0);

  auto transmitter = Load(state);
  EXPECT_EQ(transmitter->Text("tag"), "TT-42");
  EXPECT_EQ(transmitter->Number("Sensortype_0"), 137);
  EXPECT_TRUE(transmitter->WriteProtected());
  // A download_flag of 0 shows that the download did not stay open on the transmitter.
  EXPECT_EQ(transmitter->Number("download_flag"), 0);
}

TEST_F(Transfer, WriteProtectedTransmitterRefusesTheDownload) {
  // The data set is made without Unlocked(), so it has no key code and the locked factory
  // transmitter must refuse it.
  const std::string state = State();
  // The data set keeps the transmitter's lock: no key code that releases it.
  const std::string file = Path("set.json");
  Ok({"dataset", "new", file});
  // `dataset put` changes a value while the data set stays locked.
  Ok({"dataset", "put", file, "Out_Damping=7.5"});
  const std::string before = testsupport::ReadFile(file);
  DeviceServer server(state);
  auto r = Run({"download", file, "--device", server.address()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("download stopped: Download aborted, device is locked. (process code 2)"),
            std::string::npos)
      << r.err;
  // Exactly one newline means the refusal is reported as a single error line, with no progress
  // output.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // A refused download leaves the data set file byte for byte unchanged.
  EXPECT_EQ(testsupport::ReadFile(file), before);
  server.Stop();
  auto transmitter = Load(state);
  // Out_Damping still equals the factory value, so nothing was written to the transmitter.
  EXPECT_EQ(transmitter->Number("Out_Damping"), device::Ktr520().Number("Out_Damping"));
  EXPECT_TRUE(transmitter->WriteProtected());
}

// A transmitter in multidrop at polling address 5 answers command 0 only there: hartdd finds it
// when told the address, and says that nothing answered otherwise.
TEST_F(Transfer, PollingAddressFindsAMultidropTransmitter) {
  // Command 0 is addressed to polling address 0 by default, so this transmitter stays silent until
  // it is asked at address 5.
  const std::string state = State([](device::Ktr520& t) { t.SetNumber("polling_address", 5); });
  DeviceServer server(state);
  const std::string lost = Path("lost.json");
  auto silent = Run({"upload", lost, "--device", server.address()});
  EXPECT_EQ(silent.code, 1);
  EXPECT_NE(silent.err.find("command 0"), std::string::npos) << silent.err;
  // A failed upload creates no output file.
  EXPECT_FALSE(std::filesystem::exists(lost));

  const std::string file = Path("found.json");
  Ok({"upload", file, "--device", server.address(), "--polling-address", "5"});
  Json values = OkJson({"get", file, "polling_address", "tag", "--json"});
  EXPECT_EQ(values["polling_address"], 5);

  // Bad addresses exit with code 2, a usage error, rather than the code 1 used for refusals by the
  // device: 64 is above the top address, -1 is negative and "five" is not a number.
  for (const char* bad : {"64", "-1", "five"}) {
    auto r = Run({"upload", file, "--device", server.address(), "--polling-address", bad});
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_NE(r.err.find("--polling-address"), std::string::npos) << r.err;
  }
}

TEST_F(Transfer, WrongDeviceTypeStopsUploadAndDownload) {
  const std::string file = Unlocked();
  Ok({"set", file, "Out_Damping=3.5"});
  const std::string before = testsupport::ReadFile(file);
  // Device type 201 differs from the type this data set describes.
  const std::string state = State([](device::Ktr520& t) { t.SetNumber("device_type", 201); });
  DeviceServer server(state);

  auto up = Run({"upload", Path("other.json"), "--device", server.address()});
  EXPECT_EQ(up.code, 1);
  // The upload reports the wrong device with the process code 5 message and writes no file.
  EXPECT_NE(up.err.find("Download aborted, a wrong device is connected. (process code 5)"),
            std::string::npos)
      << up.err;
  EXPECT_FALSE(std::filesystem::exists(Path("other.json")));

  // The download identifies the transmitter first and goes no further.
  auto down = Run({"download", file, "--device", server.address()});
  EXPECT_EQ(down.code, 1);
  // The download checks the identity itself before writing and names the type it found.
  EXPECT_NE(down.err.find("download refused: the transmitter is of device type 201"),
            std::string::npos)
      << down.err;
  EXPECT_EQ(testsupport::ReadFile(file), before);
  server.Stop();
  // Still locked, no download flag, nothing written.
  auto transmitter = Load(state);
  EXPECT_TRUE(transmitter->WriteProtected());
  EXPECT_EQ(transmitter->Number("download_flag"), 0);
  // The damping value from the data set never reached the transmitter.
  EXPECT_NE(transmitter->Number("Out_Damping"), 3.5);
}

TEST_F(Transfer, ChannelMismatchStopsTheDownload) {
  const std::string file = Unlocked();
  // The data set says one channel; the transmitter has two.
  Ok({"dataset", "put", file, "Channels=0", "QZVsingleStorage__Channels_LOCAL=0",
      "Out_Damping=4.5"});
  const std::string before = testsupport::ReadFile(file);
  const std::string state = State();
  DeviceServer server(state);
  auto r = Run({"download", file, "--device", server.address()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Download aborted, selected value in parameter \"Device specification\" "
                       "does not fit to the connected device (process code 1)"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(testsupport::ReadFile(file), before);
  server.Stop();
  auto transmitter = Load(state);
  // Although the mismatch stops the download after the unlock, the transmitter ends locked again
  // with no download flag set.
  EXPECT_TRUE(transmitter->WriteProtected()) << "the unlocked transmitter is locked again";
  EXPECT_EQ(transmitter->Number("download_flag"), 0);
  EXPECT_NE(transmitter->Number("Out_Damping"), 4.5);
}

TEST_F(Transfer, OnlineEditWritesAndReadsBack) {
  const std::string file = Path("set.json");
  Ok({"dataset", "new", file});
  const std::string state = State();
  DeviceServer server(state);
  // Locked: device variables are read-only online; the key code is not.
  const std::string before = testsupport::ReadFile(file);
  auto locked = Run({"set", file, "Out_Damping=2.5", "--device", server.address()});
  EXPECT_EQ(locked.code, 1);
  EXPECT_NE(locked.err.find("read-only"), std::string::npos) << locked.err;
  EXPECT_EQ(testsupport::ReadFile(file), before);

  // The key code may be written while the transmitter is locked; write_protect then reads back as
  // changing from 1 to 0.
  Json unlock = OkJson({"set", file, "KeyCode_Edit=738", "--device", server.address(), "--json"});
  // Each entry under "changed" is an [old, new] pair, so index 1 is the new value.
  EXPECT_EQ(unlock["changed"]["KeyCode_Edit"][1], 738);
  EXPECT_EQ(unlock["changed"]["write_protect"], Json::parse("[1, 0]")) << "read back";
  Json damping = OkJson({"set", file, "Out_Damping=2.5", "--device", server.address(), "--json"});
  EXPECT_EQ(damping["changed"]["Out_Damping"][1], 2.5);

  const std::string unlocked = testsupport::ReadFile(file);
  // A value out of range is refused and leaves the file as it was after the successful edits.
  auto range = Run({"set", file, "Out_Damping=1000", "--device", server.address()});
  EXPECT_EQ(range.code, 1);
  EXPECT_NE(range.err.find("out of range"), std::string::npos) << range.err;
  EXPECT_EQ(testsupport::ReadFile(file), unlocked);

  auto reset =
      Ok({"run", "ST_Method_ResetSensorMinMaxValues_1", file, "--device", server.address()});
  // The reset method sends command 145 four times in a row.
  EXPECT_NE(reset.find("commands sent: 145 145 145 145\n"), std::string::npos) << reset;
  server.Stop();
  auto transmitter = Load(state);
  EXPECT_EQ(transmitter->Number("Out_Damping"), 2.5);
  // The transmitter stays unlocked after online edits, unlike after a download.
  EXPECT_FALSE(transmitter->WriteProtected());
}

TEST_F(Transfer, MethodsOnlineAndOffline) {
  const std::string file = Unlocked();
  // The diagnostic value 13312 is placed in the transmitter's state so that command 231 reads it
  // back.
  const std::string state = State([](device::Ktr520& t) { t.SetDiagnostic(13312); });
  DeviceServer server(state);
  Json ne107 =
      OkJson({"run", "ne107_data_preparation", file, "--device", server.address(), "--json"});
  // Online, the method sends command 231 only once, saves the raw status and derives loc_ne107
  // from it.
  EXPECT_EQ(ne107["commands"], Json::parse("[231]"));
  EXPECT_EQ(ne107["saved"]["StatusInformation_command231"], 13312);
  EXPECT_EQ(ne107["changed"]["loc_ne107"][1], 12) << "sensor 1 corrosion";
  // The derived value reaches the file, and the file is still marked offline after an online
  // method.
  EXPECT_EQ(OkJson({"get", file, "loc_ne107", "__QZV__OnlineMode", "--json"}),
            Json::parse(R"({"loc_ne107": 12, "__QZV__OnlineMode": 0})"));

  // Offline the same method does nothing; a certificate text is shown.
  Json offline = OkJson({"run", "ne107_data_preparation", file, "--json"});
  // Without --device the same method sends no command and changes nothing.
  EXPECT_EQ(offline["commands"], Json::array());
  EXPECT_EQ(offline["changed"], Json::object());
  const std::string text = Ok({"run", "read_certificates", file});
  EXPECT_NE(text.find("message: No certification\n"), std::string::npos) << text;

  auto unknown = Run({"run", "no_such_method", file});
  EXPECT_EQ(unknown.code, 1);
  // Port 1 on loopback has no server, so the run fails with a single error line.
  auto noServer = Run({"run", "Method_Preset", file, "--device", "hart-ip://127.0.0.1:1"});
  EXPECT_EQ(noServer.code, 1);
  EXPECT_EQ(std::count(noServer.err.begin(), noServer.err.end(), '\n'), 1) << noServer.err;
}

}  // namespace
