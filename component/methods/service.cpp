// Methods that act on the connected device or report about it: the approvals the device
// carries, the NE107 status of its current diagnosis, and the four service resets.
#include <array>

#include "methods/bodies.h"

namespace ktr::methods {

namespace {

bool Online(MethodRun& m) { return m.GetInt("__QZV__OnlineMode") == 1; }

// ---------------------------------------------------------------- certificates

constexpr const char* kNoCertification = "No certification|de|Kein Zertifikat";

// The approval named by each bit of Certificates, bit 0 first.
constexpr std::array<const char*, 7> kApprovals{
    "ATEX II 1G EEx ia IIC T4/T5/T6|de|ATEX II 1G EEx ia IIC T4/T5/T6",
    "FM IS, NI, I/1+2/A-D|de|FM IS, NI, I/1+2/A-D",
    "CSA IS, NI, I/1+2/A-D|de|CSA IS, NI, I/1+2/A-D",
    "ATEX II2G EEx d IIC T6|de|ATEX II2G EEx d IIC T6",
    "FM XP, DIP I,II, III/1+2/A-G|de|FM XP, DIP I,II, III/1+2/A-G",
    "CSA XP, DIP I,II, III/1+2/A-G|de|CSA XP, DIP I,II, III/1+2/A-G",
    "ATEX II3G EEx nA IIC T4/T5/T6|de|ATEX II3G EEx nA IIC T4/T5/T6",
};

// The one text shown for a certificate value: none, or the lowest approval bit set.
const char* CertificateText(std::int32_t certificates) {
  if (certificates == 0) return kNoCertification;
  for (std::size_t bit = 0; bit < kApprovals.size(); ++bit) {
    const std::int32_t mask = std::int32_t{1} << bit;
    if ((certificates & mask) == mask) return kApprovals[bit];
  }
  return nullptr;
}

// ---------------------------------------------------------------- NE107 status

// A diagnosis whose status depends on which sensor the PV uses.
struct PvModeDependent {
  std::int16_t pvMode;
  std::int32_t statusInMode;
};

struct Ne107Row {
  std::int32_t code;        // first family (low byte 0)
  std::int32_t secondCode;  // second family (low byte 3 or 4)
  std::int32_t status;
  PvModeDependent dependent;  // status when PV_Mode equals dependent.pvMode; {-1, 0}: none
};

constexpr PvModeDependent kAlways{-1, 0};
constexpr std::int16_t kPvIsSensor2 = 32;  // "PV = SV2"
constexpr std::int16_t kPvIsSensor1 = 0;   // "PV = SV1"

constexpr Ne107Row kNe107[] = {
    {0, 0, 1, kAlways},                        // "Good"
    {0x0A00, 0xF203, 2, kAlways},              // "0010-Hardware defective"
    {0x0D00, 0xF503, 3, kAlways},              // "0013-RJ measurement defective"
    {0x0E00, 0xF603, 4, kAlways},              // "0014-No calibration data"
    {0x0F00, 0xF703, 5, kAlways},              // "0015-EEprom defective"
    {0x1000, 0xF803, 6, kAlways},              // "0016-A/D converter defective"
    {0x1100, 0xF903, 7, kAlways},              // "0017-Ambient temperature out of limits"
    {0x1200, 0xFA03, 8, kAlways},              // "0018-Communication ASIC defective"
    {0x1300, 0xFB03, 9, kAlways},              // "0019-Supply voltage too low"
    {0x3200, 0x1A04, 10, {kPvIsSensor2, 32}},  // "0050-Sensor 1 open circuit"
    {0x3300, 0x1B04, 11, {kPvIsSensor2, 33}},  // "0051-Sensor 1 short circuit"
    {0x3400, 0x1C04, 12, {kPvIsSensor2, 34}},  // "0052-Sensor 1 corrosion"
    {0x3500, 0x1D04, 13, {kPvIsSensor2, 35}},  // "0053-Outside of sensor 1 range"
    {0x3C00, 0x2404, 14, {kPvIsSensor1, 36}},  // "0060-Sensor 2 open circuit"
    {0x3D00, 0x2504, 15, {kPvIsSensor1, 37}},  // "0061-Sensor 2 short circuit"
    {0x3E00, 0x2604, 16, {kPvIsSensor1, 38}},  // "0062-Sensor 2 corrosion"
    {0x3F00, 0x2704, 17, {kPvIsSensor1, 39}},  // "0063-Outside of sensor 2 range"
    {0x4600, 0x2E04, 18, kAlways},             // "0070-Drift limit exceeded"
    {0x5100, 0x3904, 19, kAlways},             // "0081-PV range undershoot"
    {0x5200, 0x3A04, 20, kAlways},             // "0082-PV range overshoot"
    {0x6A00, 0x5204, 21, kAlways},             // "0106-Up/download active"
    {0x6B00, 0x5304, 22, kAlways},             // "0107-Output simulation active"
    {0xC900, 0xB104, 23, kAlways},             // "0201-PV range undershoot"
    {0xCA00, 0xB204, 24, kAlways},             // "0202-PV range overshoot"
    {0xCB00, 0xB304, 25, kAlways},             // "0203-Ambient temperature limit reached"
    {0xCC00, 0xB404, 26, kAlways},             // "0204-Sensor drift detected"
    {0xCD00, 0xB504, 27, kAlways},             // "0205-Sensor backup activ"
    {0xCE00, 0xB604, 28, kAlways},             // "0206-Sensor 1 corrosion"
    {0xCF00, 0xB704, 29, kAlways},             // "0207-Sensor 2 corrosion"
    {0xD000, 0xB804, 30, kAlways},             // "0208-Device preset is processed"
    {0xD100, 0xB904, 31, kAlways},             // "0209-Device initialization"
};

// The status value of a diagnostic code; 0 for a code the table does not know. PV_Mode is
// read only for the diagnoses that depend on it.
std::int32_t Ne107Status(MethodRun& m, std::int32_t code) {
  for (const auto& row : kNe107) {
    if (row.code != code && row.secondCode != code) continue;
    if (row.dependent.pvMode >= 0 && m.GetInt("PV_Mode") == row.dependent.pvMode) {
      return row.dependent.statusInMode;
    }
    return row.status;
  }
  return 0;
}

// ---------------------------------------------------------------- service gate

// The service methods act only online. The gate also reads two flags under the name the
// comparison of an unset local with 1 gives as text; no variable has that name, so the engine
// answers 0 and the gate is the online test.
bool ServiceGate(MethodRun& m) {
  const std::int16_t unsetLocal = 0;
  const std::string flagName = unsetLocal == 1 ? "True" : "False";
  const std::int16_t m1 = m.GetInt("__QZV__OnlineMode");
  const std::int16_t a = m.GetInt(flagName);
  const std::int16_t m2 = m.GetInt("__QZV__OnlineMode");
  const std::int16_t b = m.GetInt(flagName);
  const std::int16_t m3 = m.GetInt("__QZV__OnlineMode");
  return (!(m1 == 1 && a != 0) || (m2 == 0 && b != 0)) && m3 == 1;
}

// Writes one device parameter with command 145 after saving the value.
bool WriteParameter(MethodRun& m, std::int16_t index) {
  m.SetInt("variable_array_index_write", index);
  m.Save();
  return m.Send(145);
}

}  // namespace

void ReadCertificates(MethodRun& m) {
  auto certificates = std::make_shared<host::Variant>(std::int32_t{m.GetInt("Certificates")});
  const char* text = CertificateText(static_cast<std::int32_t>(certificates->AsInt64()));
  if (!text) return;
  m.SetLocals({{"temp_certificates", certificates, nullptr}, {"status", nullptr, m.StatusArray()}});
  m.Show(text);
}

void Ne107DataPreparation(MethodRun& m) {
  if (!Online(m)) return;
  if (!m.Send(231)) return;
  m.Save();
  const std::int32_t code = m.GetLong("StatusInformation_command231");
  m.SetLong("loc_ne107", Ne107Status(m, code));
  m.Save();
}

void MethodPreset(MethodRun& m) {
  if (!ServiceGate(m)) return;
  m.SetInt("Preset", 162);
  WriteParameter(m, 149);
}

void ResetLastDiagnostic(MethodRun& m) {
  if (!ServiceGate(m)) return;
  m.SetInt("Last_Diagnostic1", 0);
  WriteParameter(m, 145);
}

void ResetConfigChanged(MethodRun& m) {
  if (!ServiceGate(m)) return;
  m.Send(38);
}

void ResetSensorMinMaxValues(MethodRun& m) {
  if (!ServiceGate(m)) return;
  struct Indicator {
    const char* name;
    std::int16_t index;
  };
  for (const Indicator& i :
       {Indicator{"Max_Indicator_0", 128}, Indicator{"Min_Indicator_0", 129},
        Indicator{"Max_Indicator_1", 130}, Indicator{"Min_Indicator_1", 131}}) {
    m.SetFloat(i.name, 0.0f);
    if (!WriteParameter(m, i.index)) return;
  }
}

}  // namespace ktr::methods
