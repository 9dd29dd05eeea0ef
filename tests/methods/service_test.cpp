// Certificates, the NE107 status of the device's diagnosis, and the service resets.
#include <algorithm>

#include "methods/method_fixture.h"

namespace methods_test {
namespace {

// ------------------------------------------------------------------ certificates

struct CertificateCase {
  // This is written as an int and stored through Set, which narrows any whole value to an int16
  // Variant.
  int certificates;
  std::string text;  // "" when nothing is shown
};

// Each CertificateCase runs on a fresh fixture, with its own engine and simulated transmitter.
class Certificates : public MethodTest, public ::testing::WithParamInterface<CertificateCase> {};

TEST_P(Certificates, ShowsTheLowestApprovalOnly) {
  const CertificateCase& c = GetParam();
  Set("Certificates", c.certificates);
  // Recording starts only after Set, so the log and Steps() hold just the method run.
  engine_->Recording().on = true;
  auto run = Run("read_certificates");
  const std::vector<std::string> expected =
      c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text};
  EXPECT_EQ(run.messages, expected);
  EXPECT_EQ(run.saves, 0);
  const auto steps = Steps();
  // The locals are set with two entries exactly once when a message is shown, and never when
  // nothing is shown.
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "MethodEnvironment.SetLocals(2)"),
            c.text.empty() ? 0 : 1);
  // The local array exists before the environment is asked for.
  const auto& log = engine_->Recording().log;
  // Both finds return log.end() when the entry is missing. If the length call is absent, length
  // equals end and EXPECT_LT fails, so the order check also proves both entries exist.
  auto length = std::find(log.begin(), log.end(), "LocalArray.SetLength(3)");
  auto env = std::find_if(log.begin(), log.end(), [](const std::string& l) {
    return l.rfind("ComponentModel.GetMethodEnvironment", 0) == 0;
  });
  EXPECT_LT(length, env);
}

// 65 = 1 + 64 and expects the text of case 1, which shows the lowest set value winning. 128 and
// 384 = 128 + 256 show no message.
INSTANTIATE_TEST_SUITE_P(
    Service, Certificates,
    ::testing::Values(
        CertificateCase{0, "No certification|de|Kein Zertifikat"},
        CertificateCase{1, "ATEX II 1G EEx ia IIC T4/T5/T6|de|ATEX II 1G EEx ia IIC T4/T5/T6"},
        CertificateCase{65, "ATEX II 1G EEx ia IIC T4/T5/T6|de|ATEX II 1G EEx ia IIC T4/T5/T6"},
        CertificateCase{6, "FM IS, NI, I/1+2/A-D|de|FM IS, NI, I/1+2/A-D"},
        CertificateCase{4, "CSA IS, NI, I/1+2/A-D|de|CSA IS, NI, I/1+2/A-D"},
        CertificateCase{8, "ATEX II2G EEx d IIC T6|de|ATEX II2G EEx d IIC T6"},
        CertificateCase{16, "FM XP, DIP I,II, III/1+2/A-G|de|FM XP, DIP I,II, III/1+2/A-G"},
        CertificateCase{32, "CSA XP, DIP I,II, III/1+2/A-G|de|CSA XP, DIP I,II, III/1+2/A-G"},
        CertificateCase{64, "ATEX II3G EEx nA IIC T4/T5/T6|de|ATEX II3G EEx nA IIC T4/T5/T6"},
        CertificateCase{128, ""}, CertificateCase{384, ""}));

// With one step status of 1 injected, the run is expected to continue into the abort method
// registered for read_certificates. Both names appear in methodsRun, in that order.
TEST_F(MethodTest, AFailedCertificateMessageRunsTheAbortSequence) {
  Set("Certificates", 1);
  engine_->SetAbortMethods("read_certificates", {"post_read_Channels"});
  engine_->InjectStepStatuses({1});
  auto run = Run("read_certificates");
  EXPECT_EQ(run.methodsRun, (std::vector<std::string>{"read_certificates", "post_read_Channels"}));
}

// ------------------------------------------------------------------ NE107

struct Ne107Case {
  // This is the value the simulated transmitter puts into StatusInformation_command231 when
  // answering command 231.
  std::int32_t code;
  int pvMode;
  double status;
  // True only where the expected status depends on PV_Mode.
  bool readsPvMode = false;  // a diagnosis of one sensor
};

class Ne107 : public MethodTest, public ::testing::WithParamInterface<Ne107Case> {};

// In online mode the method is expected to send only command 231 and save twice, whatever the
// code.
TEST_P(Ne107, MapsTheDiagnosisToItsStatus) {
  const Ne107Case& c = GetParam();
  transmitter_.diagnostic = c.code;
  // loc_ne107 starts at 99 so that a run leaving it untouched cannot pass a case expecting another
  // status.
  SetAll({{"__QZV__OnlineMode", 1}, {"PV_Mode", c.pvMode}, {"loc_ne107", 99}});
  engine_->Recording().on = true;
  auto run = Run("ne107_data_preparation");
  EXPECT_EQ(run.commands, std::vector<int>{231});
  EXPECT_EQ(run.saves, 2);
  EXPECT_EQ(Get("loc_ne107"), c.status);
  // PV_Mode is read only for the diagnoses of one sensor.
  const auto steps = Steps();
  // This counts the exact recorded string for reading PV_Mode as an integer; any other spelling of
  // the step counts as no read.
  const bool readsPvMode =
      std::count(steps.begin(), steps.end(), "MethodEnvironment.GetInt(\"PV_Mode\")") > 0;
  EXPECT_EQ(readsPvMode, c.readsPvMode);
}

// The same code can map to different statuses by PV_Mode. For example, 12800 gives 32 with PV_Mode
// 32 but 10 with PV_Mode 4, and 15360 gives 36 with PV_Mode 0 but 14 with PV_Mode 64. 5000 and
// 0x0A03 expect 0.
INSTANTIATE_TEST_SUITE_P(
    Service, Ne107,
    ::testing::Values(Ne107Case{0, 4, 1}, Ne107Case{2560, 4, 2}, Ne107Case{61955, 4, 2},
                      Ne107Case{4864, 4, 9}, Ne107Case{64259, 4, 9}, Ne107Case{12800, 32, 32, true},
                      Ne107Case{12800, 4, 10, true}, Ne107Case{6660, 32, 32, true},
                      Ne107Case{7428, 0, 13, true}, Ne107Case{13568, 32, 35, true},
                      Ne107Case{15360, 0, 36, true}, Ne107Case{15360, 64, 14, true},
                      Ne107Case{9988, 0, 39, true}, Ne107Case{16128, 32, 17, true},
                      Ne107Case{17920, 4, 18}, Ne107Case{27136, 4, 21}, Ne107Case{45316, 4, 23},
                      Ne107Case{53504, 4, 31}, Ne107Case{47364, 4, 31}, Ne107Case{5000, 4, 0},
                      Ne107Case{0x0A03, 4, 0}));

// Offline the method sends nothing and saves nothing, and the preset 99 survives.
TEST_F(MethodTest, Ne107OfflineDoesNothing) {
  SetAll({{"__QZV__OnlineMode", 0}, {"loc_ne107", 99}});
  auto run = Run("ne107_data_preparation");
  EXPECT_TRUE(run.commands.empty());
  EXPECT_EQ(run.saves, 0);
  EXPECT_EQ(Get("loc_ne107"), 99);
}

// ------------------------------------------------------------------ service methods

using Writes = std::vector<std::pair<std::string, double>>;

// Expected outcome of one online run: the commands in order, each parameter write as (value-field
// variable, value), and the number of saves.
struct ServiceCase {
  std::string method;
  std::vector<int> commands;
  Writes writes;
  int saves;
};

class ServiceMethods : public MethodTest, public ::testing::WithParamInterface<ServiceCase> {};

// Modes 0 and 2 must both do nothing; only mode 1 acts.
TEST_P(ServiceMethods, ActOnlineOnly) {
  const ServiceCase& c = GetParam();
  // transmitter_.writes is never cleared, so the final comparison also proves the runs in modes 0
  // and 2 wrote nothing.
  for (int mode : {0, 2}) {
    Set("__QZV__OnlineMode", mode);
    auto run = Run(c.method);
    EXPECT_TRUE(run.commands.empty()) << mode;
    EXPECT_EQ(run.saves, 0) << mode;
  }
  Set("__QZV__OnlineMode", 1);
  auto run = Run(c.method);
  EXPECT_EQ(run.commands, c.commands);
  EXPECT_EQ(run.saves, c.saves);
  Writes writes;
  // Variants are turned into doubles so they compare with the case's plain numbers.
  for (const auto& [name, value] : transmitter_.writes) writes.emplace_back(name, value.AsDouble());
  EXPECT_EQ(writes, c.writes);
}

// HO_Method_ResetConfigChanged_1 is the one case expected to send command 38, with no parameter
// write and no save. The min/max reset writes four zeros, one command and one save each.
INSTANTIATE_TEST_SUITE_P(
    Service, ServiceMethods,
    ::testing::Values(ServiceCase{"Method_Preset", {145}, {{"Preset", 162}}, 1},
                      ServiceCase{
                          "ST_Method_ResetLastDiagnostic", {145}, {{"Last_Diagnostic1", 0}}, 1},
                      ServiceCase{"HO_Method_ResetConfigChanged_1", {38}, {}, 0},
                      ServiceCase{"ST_Method_ResetSensorMinMaxValues_1",
                                  {145, 145, 145, 145},
                                  {{"Max_Indicator_0", 0},
                                   {"Min_Indicator_0", 0},
                                   {"Max_Indicator_1", 0},
                                   {"Min_Indicator_1", 0}},
                                  4}));

}  // namespace
}  // namespace methods_test
