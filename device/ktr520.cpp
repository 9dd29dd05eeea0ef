/*
 * Simulates a HART temperature transmitter with two sensor inputs. Every parameter is held as
 * encoded bytes in values_, keyed by its name and encoded as its Param describes. Factory fills
 * the store from three tables and derives a first measurement, and Preset restores only the
 * configuration table. Handle parses one request, filters it by address, runs Measure before and
 * after Dispatch, and builds a reply of response code, status byte and command data. Num, Int,
 * Put, Measure and Dispatch take no lock; the methods that do lock mutex_ call them inside it.
 */
#include "device/ktr520.h"

#include <algorithm>
#include <cmath>

#include "device/ktr520_values.h"

namespace device {

namespace {

using hart::Bytes;

// Values the transmitter leaves the factory with. The sensor configuration is one the
// transmitter accepts as a whole: a Cu100 in 4-wire connection on sensor 1 leaves sensor 2
// only a thermocouple (type K), and both are measured in degC.
struct FactoryValue {
  // Only numeric parameters use number, and only PackedAscii parameters use text.
  std::string_view name;
  double number = 0;
  std::string_view text = {};
};

// Factory applies this table first, then kConfiguration, then kSettings, so a name repeated in a
// later table would win.
const FactoryValue kIdentity[] = {
    {"manufacturer_id", 17},
    {"device_type", 202},
    {"request_preambles", 5},
    {"universal_revision", 5},
    {"transmitter_revision", 2},
    {"software_revision", 1},
    {"hardware_revision", 1},
    {"physical_signaling_code", 0},
    {"device_flags", 0},
    {"device_id", 1},
    {"tag", 0, "KTR520"},
    {"descriptor", 0, "TEMPERATURE"},
    {"private_label_distributor", 17},
    {"final_assembly_number", 520001},
    {"sensor_serial_number", 0},
    {"input_transfer_function", 0},
    {"nul_unit", kNoUnit},
    {"polling_address", 0},
    {"response_preambles", 5},
    {"Channels", 1},
    {"Certificates", 0},
    {"Device_Release", 0, "02.03"},
    {"Serial_No", 0, "KTR520000001"},
    {"Software_Rev", 0, "01.00.00"},
    {"Hardware_Rev", 0, "01.00"},
    {"KeyCode_Edit", 0},
    {"write_protect", 1},
    {"Configuration_Changed", 1},
    {"static_revision", 0},
    {"Last_Diagnostic1", 1209},
    {"Loop_Test", 0},
};

// The configuration a preset restores.
const FactoryValue kConfiguration[] = {
    {"Function_Mode", 1},
    {"PV_Mode", 64},
    {"PV_Unit", kDegC},
    {"Drift_Alert_Value", 1.0},
    {"Alarm_Ambient_Temp", 1},
    {"Corrosion_Detection", 1},
    {"Sensortype_0", 244},
    {"Sensor_Connection_0", 2},
    {"RJ_Mode_0", 3},
    {"RJ_Fixed_Value_0", 0},
    {"Two_Wire_Comp_0", 0},
    {"Bias_0", 0},
    {"unit_0", kDegC},
    {"Sensortype_1", 137},
    {"Sensor_Connection_1", 1},
    {"RJ_Mode_1", 3},
    {"RJ_Fixed_Value_1", 0},
    {"Two_Wire_Comp_1", 0},
    {"Bias_1", 0},
    {"Unit_1", kDegC},
    {"Display_Mode", 0},
    {"Decimal_Places", 2},
    {"Display_Time", 3},
    {"Out_Range_Low", 0},
    {"Out_Range_High", 100},
    {"Out_Mode", 1},
    {"Out_Damping", 0},
    {"Error_Mode", 1},
    {"Loop_Test_Value", 4},
    {"Preset", 0},
};

// Further settings of a new transmitter that a preset leaves alone.
const FactoryValue kSettings[] = {
    {"rj_unit", kDegC},
    {"Trim_4mA", 0},
    {"Trim_20mA", 0},
    {"Hi_Alarm_Output", 22},
    {"Out_Of_Range_Alarm", 1},
    {"Extended_Functions", 2},
    {"Filter_50_60_Hz", 1},
    {"Failure_Tolerance", 2},
    {"Temperature_Threshold", 100},
    {"Drift_Underusage", 1},
    {"SV1_CalVanDusen_A", 3.9083e-3},
    {"SV1_CalVanDusen_B", -5.775e-7},
    {"SV1_CalVanDusen_C", -4.183e-12},
    {"SV1_CalVanDusen_R0", 100},
    {"SV2_CalVanDusen_A", 3.9083e-3},
    {"SV2_CalVanDusen_B", -5.775e-7},
    {"SV2_CalVanDusen_C", -4.183e-12},
    {"SV2_CalVanDusen_R0", 100},
};

void Apply(std::map<std::string, Bytes, std::less<>>& store, const FactoryValue& v) {
  const Param& p = Need(v.name);
  // The value is encoded by the parameter's kind, so a text entry on a numeric parameter would
  // store its number, which is 0 here.
  store[std::string(p.name)] =
      p.kind == Kind::PackedAscii ? EncodeText(p, v.text) : EncodeNumber(p, v.number);
}

// Only the last three digits count, so 50 and 1050 fall into the same category. For example, 1052
// gives 4 when PV_Mode is 32 and 1 otherwise, 208 gives 2, and any code that is not listed gives
// 1.
int SensorCategoryLetter(int number, int pvMode) {
  // 1 failure, 2 function check, 4 maintenance required, 8 out of specification
  const int n = number % 1000;
  if (n >= 50 && n <= 53) return pvMode == 32 ? 4 : 1;
  if (n >= 60 && n <= 63) return pvMode == 0 ? 4 : 1;
  switch (n) {
    case 106:
    case 107:
    case 208:
      return 2;
    case 201:
    case 202:
    case 204:
    case 205:
    case 206:
    case 207:
      return 4;
    case 203:
    case 209:
      return 8;
    default:
      return 1;
  }
}

// The long address every device hears (all zero but the master and burst bits).
bool IsBroadcast(const Bytes& address) {
  // The first byte is compared only under kAddressMask; the other four bytes must all be zero.
  return address.size() == 5 && (address[0] & hart::kAddressMask) == 0 &&
         std::all_of(address.begin() + 1, address.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

// ------------------------------------------------------------------ state

Ktr520::Ktr520() { Factory(); }

void Ktr520::Factory() {
  values_.clear();
  for (const auto& p : Parameters()) {
    // Every parameter first gets blank text or zero bytes of its wire size, so names missing from
    // the tables still have an entry. Num, Put and Text rely on that entry when they dereference
    // find.
    values_[std::string(p.name)] =
        p.kind == Kind::PackedAscii ? EncodeText(p, "") : Bytes(p.WireSize(), 0);
  }
  for (const auto& v : kIdentity) Apply(values_, v);
  for (const auto& v : kConfiguration) Apply(values_, v);
  for (const auto& v : kSettings) Apply(values_, v);
  values_["date"] = {1, 1, 124};  // 1 January 2024
  // Measure must run before the indicators are seeded, because they start at the Value_0, Value_1
  // and RJ_Value it has just written.
  Measure();
  for (const char* s : {"_0", "_1"}) {
    const double v = Num(std::string("Value") + s);
    Put(std::string("Max_Indicator") + s, v);
    Put(std::string("Min_Indicator") + s, v);
  }
  Put("RJ_Max_Indicator", Num("RJ_Value"));
  Put("RJ_Min_Indicator", Num("RJ_Value"));
  coldStart_ = true;
}

void Ktr520::RestoreFactoryConfiguration() {
  // Units first, so the values kept in them (indicators, threshold) are converted.
  for (const char* unit : {"PV_Unit", "unit_0", "Unit_1", "rj_unit"}) ChangeUnit(unit, kDegC);
  for (const auto& v : kConfiguration) Apply(values_, v);
  ConfigurationChanged();
}

void Ktr520::Preset() {
  std::lock_guard lock(mutex_);
  RestoreFactoryConfiguration();
}

// The cast truncates toward zero, so 2.7 reads as 2.
int Ktr520::Int(std::string_view name) const { return static_cast<int>(Num(name)); }

double Ktr520::Num(std::string_view name) const {
  // The parameter must have an entry in values_; Factory creates one for each Parameters() name.
  const Param& p = Need(name);
  return DecodeNumber(p, values_.find(name)->second);
}

void Ktr520::Put(std::string_view name, double value) {
  const Param& p = Need(name);
  values_.find(name)->second = EncodeNumber(p, value);
}

double Ktr520::Number(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return Num(name);
}

std::string Ktr520::Text(std::string_view name) const {
  std::lock_guard lock(mutex_);
  const Param& p = Need(name);
  // A numeric parameter is refused; text is unpacked and then stripped of blanks.
  if (p.kind != Kind::PackedAscii) throw DeviceError(std::string(name) + " is not a text");
  const Bytes& b = values_.find(name)->second;
  return hart::TrimBlanks(hart::UnpackAscii(b.data(), b.size()));
}

Bytes Ktr520::Raw(std::string_view name) const {
  std::lock_guard lock(mutex_);
  Need(name);
  return values_.find(name)->second;
}

void Ktr520::SetNumber(std::string_view name, double value) {
  std::lock_guard lock(mutex_);
  Put(name, value);
}

void Ktr520::SetText(std::string_view name, std::string_view text) {
  std::lock_guard lock(mutex_);
  // The stored key is the Param's own name, so the lookup and the encoding agree.
  values_.find(Need(name).name)->second = EncodeText(Need(name), text);
}

void Ktr520::SetDate(int day, int month, int year) {
  // The range check runs before the lock, so a rejected date leaves the store untouched.
  if (!hart::DateFits(day, month, year)) throw DeviceError("date out of range");
  std::lock_guard lock(mutex_);
  values_["date"] = hart::EncodeDate(day, month, year);
}

void Ktr520::SetProcessTemperature(int sensor, double celsius) {
  if (sensor < 0 || sensor > 1) throw DeviceError("sensor is 0 or 1");
  std::lock_guard lock(mutex_);
  // The temperature is in degC and only reaches the stored values at the next Measure.
  process_[sensor] = celsius;
}

bool Ktr520::WriteProtected() const {
  std::lock_guard lock(mutex_);
  return Int("write_protect") != 0;
}

// A code of 0 clears the category and channel. Otherwise the high byte gives the number: as it is
// when the low byte is 0, or as 1000 + ((high + 24) & 0xFF) when the low byte is 3 or 4. For
// example, 0x1A03 gives 1050, so the channel is 1 and the category comes from PV_Mode. Any other
// low byte gives category 8 and channel 0 and leaves Last_Diagnostic1 alone.
void Ktr520::SetDiagnostic(std::uint16_t code) {
  std::lock_guard lock(mutex_);
  Put("StatusInformation_command231", code);
  if (code == 0) {
    Put("DeviceStatus_command231", 0);
    Put("channel_command231", 0);
    return;
  }
  const int high = code >> 8;
  const int low = code & 0xFF;
  int number;
  if (low == 0) {
    number = high;
  } else if (low == 3 || low == 4) {
    number = 1000 + ((high + 24) & 0xFF);
  } else {
    Put("DeviceStatus_command231", 8);
    Put("channel_command231", 0);
    return;
  }
  const int n = number % 1000;
  Put("DeviceStatus_command231", SensorCategoryLetter(number, Int("PV_Mode")));
  Put("channel_command231", (n >= 50 && n <= 53) ? 1 : (n >= 60 && n <= 63) ? 2 : 0);
  // Number 208 is reported but never recorded as the last diagnostic.
  if (n != 208) Put("Last_Diagnostic1", number);
}

// ------------------------------------------------------------------ measurement

void Ktr520::Measure() {
  // For each sensor the raw value is built in that sensor's unit and the bias is added. The min
  // and max indicators are then updated, with NaN treated as not yet set. The limits come from the
  // sensor table, or -270, 2495 and 10 for an unknown type; only temperature types convert them
  // from degC into the PV unit.
  const int pvUnit = Int("PV_Unit");
  const int pvMode = Int("PV_Mode");
  double value[2];
  double lower[2];
  double upper[2];
  double span[2];
  for (int s = 0; s < 2; ++s) {
    const std::string sfx = s == 0 ? "_0" : "_1";
    const int type = Int("Sensortype" + sfx);
    const int unit = Int(s == 0 ? "unit_0" : "Unit_1");
    double v;
    if (IsOhmType(type)) {
      // For example, 25 degC gives 100 + 0.385 * 25 = 109.625.
      v = 100 + 0.385 * process_[s];
    } else if (type == kMillivoltType) {
      v = 0.041 * process_[s];
    } else {
      v = ConvertTemperature(process_[s], kDegC, unit, false);
    }
    value[s] = v + Num("Bias" + sfx);
    Put("Value" + sfx, value[s]);
    const double mx = Num("Max_Indicator" + sfx);
    const double mn = Num("Min_Indicator" + sfx);
    if (std::isnan(mx) || value[s] > mx) Put("Max_Indicator" + sfx, value[s]);
    if (std::isnan(mn) || value[s] < mn) Put("Min_Indicator" + sfx, value[s]);
    // limits in the PV unit
    const SensorType* t = FindSensorType(type);
    const bool temperature = IsTemperatureType(type);
    lower[s] = t ? t->lower : -270;
    upper[s] = t ? t->upper : 2495;
    span[s] = t ? t->span : 10;
    if (temperature) {
      lower[s] = ConvertTemperature(lower[s], kDegC, pvUnit, false);
      upper[s] = ConvertTemperature(upper[s], kDegC, pvUnit, false);
      span[s] = ConvertTemperature(span[s], kDegC, pvUnit, true);
    }
    // the sensor value as the PV sees it
    value[s] = ConvertTemperature(value[s], unit, pvUnit, false);
  }

  // Dual mode selects the PV by PV_Mode: 2 takes the difference, 4 the average, 16 switches to
  // sensor 2 above the threshold, and 32 or 64 take sensor 2. Any other mode, and single mode,
  // takes sensor 1.
  const bool dual = Int("Function_Mode") == 1;
  double pv = value[0];
  double lo = lower[0], hi = upper[0], sp = span[0];
  if (dual) {
    switch (pvMode) {
      case 2:
        pv = value[0] - value[1];
        lo = lower[0] - upper[1];
        hi = upper[1] - lower[0];
        break;
      case 4:
        pv = (value[0] + value[1]) / 2;
        lo = (lower[0] + lower[1]) / 2;
        hi = (upper[0] + upper[1]) / 2;
        sp = std::max(span[0], span[1]);
        break;
      case 16:
        // value[0] is in the PV unit here, and the limits stay those of sensor 1.
        if (value[0] > Num("Temperature_Threshold")) pv = value[1];
        break;
      case 32:
      case 64:
        pv = value[1];
        lo = lower[1];
        hi = upper[1];
        sp = span[1];
        break;
      default:
        break;
    }
  }
  Put("Out_Value", pv);
  Put("sensor_lower_limit", lo);
  Put("sensor_upper_limit", hi);
  Put("sensor_minimum_span", sp);

  const double lrv = Num("Out_Range_Low");
  const double urv = Num("Out_Range_High");
  // An empty range gives 0 percent instead of dividing by zero. For example, a range of 0 to 100
  // and a PV of 25 give 25 percent, then 8 mA with Out_Mode 0, or 16 mA otherwise.
  const double percent = urv != lrv ? (pv - lrv) / (urv - lrv) * 100 : 0;
  Put("Out_Value_Percent", percent);
  double current = Int("Out_Mode") == 0 ? 4 + 0.16 * percent : 20 - 0.16 * percent;
  current = std::clamp(current, 3.8, 20.5);
  // Later overrides win in turn: failure alarm, then loop test, then multidrop. The alarm and
  // loop-test currents are not clamped.
  if (Int("DeviceStatus_command231") == 1) {
    current = Int("Error_Mode") == 1 ? Num("Hi_Alarm_Output") : 3.6;
  }
  if (Int("Loop_Test") == 1) current = Num("Loop_Test_Value");
  // At a polling address other than 0 the transmitter shares the loop with others (multidrop):
  // its current stays at 4 mA whatever it measures.
  if (Int("polling_address") != 0) current = kMultidropCurrent;
  Put("Out_Value_4_20", current);

  // The reference-junction value comes from ambient_ and keeps its own min and max indicators,
  // seeded the same way as the sensors'.
  const double rj = ConvertTemperature(ambient_, kDegC, Int("rj_unit"), false);
  Put("RJ_Value", rj);
  if (std::isnan(Num("RJ_Max_Indicator")) || rj > Num("RJ_Max_Indicator")) {
    Put("RJ_Max_Indicator", rj);
  }
  if (std::isnan(Num("RJ_Min_Indicator")) || rj < Num("RJ_Min_Indicator")) {
    Put("RJ_Min_Indicator", rj);
  }
}

bool Ktr520::LoopCurrentFixed() const {
  return Int("Loop_Test") == 1 || Int("polling_address") != 0;
}

bool Ktr520::LoopCurrentSaturated() const {
  const double current = Num("Out_Value_4_20");
  // A fixed current never counts as saturated. The clamp bounds themselves count, and so do the
  // unclamped 22 mA and 3.6 mA alarm currents.
  return !LoopCurrentFixed() && (current <= 3.8 || current >= 20.5);
}

Bytes Ktr520::AdditionalStatus() const {
  // Device-specific status: the NE107 category and channel of the diagnostic command 231
  // reports, its code, two bytes kept clear. Then the operational mode (none), and the analog
  // outputs saturated and fixed (bit 0: the PV's current).
  Bytes out{static_cast<std::uint8_t>(Int("DeviceStatus_command231")),
            static_cast<std::uint8_t>(Int("channel_command231"))};
  // The command 231 code takes two bytes, so with the zero bytes and two flag bytes the reply is 9
  // bytes.
  hart::AppendUnsigned(out, static_cast<std::uint32_t>(Int("StatusInformation_command231")), 2);
  out.insert(out.end(), {0, 0, 0});
  out.push_back(LoopCurrentSaturated() ? 1 : 0);
  out.push_back(LoopCurrentFixed() ? 1 : 0);
  return out;
}

// The limits and currents it reads are the ones the latest Measure wrote. More status is flagged
// only when one of the first kDeviceSpecificStatusBytes bytes is nonzero.
std::uint8_t Ktr520::StatusByte() {
  std::uint8_t s = 0;
  if (Int("Configuration_Changed") != 0) s |= kConfigurationChanged;
  if (coldStart_) s |= kColdStart;
  const Bytes more = AdditionalStatus();
  if (std::any_of(more.begin(), more.begin() + kDeviceSpecificStatusBytes,
                  [](std::uint8_t b) { return b != 0; })) {
    s |= kMoreStatus;  // command 48 has something to tell
  }
  if (Int("DeviceStatus_command231") == 1) s |= kMalfunction;
  if (LoopCurrentFixed()) s |= kLoopCurrentFixed;
  if (LoopCurrentSaturated()) s |= kLoopCurrentSaturated;
  const double pv = Num("Out_Value");
  if (pv < Num("sensor_lower_limit") || pv > Num("sensor_upper_limit")) s |= kPvOutOfLimits;
  return s;
}

// ------------------------------------------------------------------ frames

Bytes Ktr520::MyLongAddress() const {
  return hart::LongAddress(static_cast<std::uint8_t>(Int("manufacturer_id")),
                           static_cast<std::uint8_t>(Int("device_type")),
                           static_cast<std::uint32_t>(Num("device_id")));
}

bool Ktr520::AddressedToMe(const hart::Frame& f) const {
  if (!f.IsLong()) {
    // HART 5: the short frame serves command 0 only.
    return f.command == 0 && (f.address[0] & hart::kAddressMask) == Int("polling_address");
  }
  if (hart::SameDevice(f.address, MyLongAddress())) return true;
  // The broadcast address is accepted only for command 11.
  return IsBroadcast(f.address) && f.command == 11;
}

hart::LineReply Ktr520::HandleOnLine(const Bytes& request) {
  hart::LineReply reply;
  reply.frame = Handle(request);
  // The lock is taken only after Handle has returned, because Handle locks mutex_ itself.
  std::lock_guard lock(mutex_);
  reply.preambles = static_cast<std::size_t>(Num("response_preambles"));
  return reply;
}

Bytes Ktr520::Handle(const Bytes& request) {
  std::lock_guard lock(mutex_);
  std::string error;
  auto frame = hart::ParseFrame(request, &error);
  std::uint8_t commError = 0;
  // Only a checksum mismatch is repaired; any other parse error, a non-STX frame or a foreign
  // address gets an empty answer.
  if (!frame && error == "checksum mismatch") {
    // The frame arrived whole but damaged: answer with a communication error if it is ours.
    Bytes repaired = request;
    // The checksum is recomputed over every byte but the last, so the frame parses and its address
    // can still be checked.
    repaired.back() = hart::Checksum(repaired.data(), repaired.size() - 1);
    frame = hart::ParseFrame(repaired);
    commError = hart::kCommunicationError | hart::kLongitudinalParityError;
  }
  if (!frame || frame->FrameType() != hart::kStx || !AddressedToMe(*frame)) return {};

  hart::Frame reply;
  reply.delimiter =
      static_cast<std::uint8_t>(frame->IsLong() ? hart::kLongAddressBit | hart::kAck : hart::kAck);
  reply.address = frame->address;
  // The reply never carries the burst bit.
  reply.address[0] &= static_cast<std::uint8_t>(~hart::kBurstBit);
  reply.command = frame->command;
  const bool primary = (frame->address[0] & hart::kPrimaryMasterBit) != 0;

  if (commError) {
    // A damaged frame gets only the error byte and status byte; the command is not dispatched.
    reply.body = {commError, StatusByte()};
    return hart::BuildFrame(reply);
  }
  if (frame->command == 11) {
    // Every device on a line hears the broadcast address: only a whole tag, and only the
    // device that carries it, may answer there.
    if (IsBroadcast(frame->address) && frame->body.size() != 6) return {};
    // The tag is compared over six bytes, the packed length of the stored tag. A direct
    // long-address command 11 with fewer bytes goes on to Dispatch, which answers kTooFewBytes.
    if (frame->body.size() >= 6 &&
        !std::equal(frame->body.begin(), frame->body.begin() + 6, values_["tag"].begin())) {
      return {};  // another device's tag: stay silent
    }
    // answer with the own address, so the host learns it
    reply.address = MyLongAddress();
    // The own address keeps the primary-master bit only when the request had it.
    if (!primary) reply.address[0] &= static_cast<std::uint8_t>(~hart::kPrimaryMasterBit);
  }

  // Measuring first lets reads report current values, and measuring again lets the status byte
  // reflect what the command wrote.
  Measure();
  Reply r = Dispatch(frame->command, frame->body);
  Measure();
  reply.body = {r.code, StatusByte()};
  // Cold start is cleared after this reply's status byte is built, so the first reply to a primary
  // master still reports it.
  if (primary) coldStart_ = false;
  // Command data is appended only for success or response code 8.
  if (r.code == kSuccess || r.code == 8) {
    reply.body.insert(reply.body.end(), r.data.begin(), r.data.end());
  }
  return hart::BuildFrame(reply);
}

Ktr520::Reply Ktr520::Dispatch(std::uint8_t command, const Bytes& data) {
  // Commands 12 and 16 return the stored bytes unchanged, and 13 returns tag, descriptor and date
  // concatenated. Any other command is answered with kNotImplemented.
  switch (command) {
    case 0:
      return Identity();
    case 11:
      if (data.size() < 6) return {kTooFewBytes, {}};
      return Identity();
    case 1:
      return ReadPv();
    case 2:
      return ReadCurrentAndPercent();
    case 3:
      return ReadDynamicVariables();
    case 6:
      return WritePollingAddress(data);
    case 12:
      return {kSuccess, values_["message"]};
    case 13: {
      Reply r;
      for (const char* n : {"tag", "descriptor", "date"}) {
        r.data.insert(r.data.end(), values_[n].begin(), values_[n].end());
      }
      return r;
    }
    case 14:
      return ReadSensorInfo();
    case 15:
      return ReadOutputInfo();
    case 16:
      return {kSuccess, values_["final_assembly_number"]};
    case 17:
    case 18:
    case 19:
      return WriteTexts(command, data);
    case 38:
      return ResetConfigurationChanged();
    case 48:
      return {kSuccess, AdditionalStatus()};
    case 59:
      return WriteResponsePreambles(data);
    case 144:
      return ReadParameter(data);
    case 145:
      return WriteParameter(data);
    case 231:
      return ReadDiagnostic(data);
    default:
      return {kNotImplemented, {}};
  }
}

}  // namespace device
