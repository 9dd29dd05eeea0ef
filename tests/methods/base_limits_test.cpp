// The base limits of both sensors over the offline edit chains: whatever the edits, each
// sensor's lower limit, upper limit and minimum span are its type's limits in the unit the
// sensor shows (degC, degF, degR or Kelvin for a temperature type; Ohm or mV as they are), and
// a PV taken from one sensor has that sensor's limits.
#include <nlohmann/json.hpp>

#include "engine/edit_check.h"
#include "methods/method_fixture.h"
#include "methods/temperature.h"

namespace methods_test {
namespace {

using ktr::TemperatureMode;

struct Sensor {
  const char* type;
  const char* unit;
  const char* lower;
  const char* upper;
  const char* span;
};
constexpr Sensor kSensors[] = {
    {"Sensortype_0", "unit_0", "min_sensor_0_range_local", "max_sensor_0_range_local",
     "sensor_0_min_span_local"},
    {"Sensortype_1", "Unit_1", "min_sensor_1_range_local", "max_sensor_1_range_local",
     "sensor_1_min_span_local"},
};

using Edits = std::vector<std::pair<std::string, int>>;

struct Chain {
  std::string title;
  int pvMode;   // of the starting data set
  Edits edits;  // made one after the other, as a user makes them
};

struct ChainCase {
  Chain chain;
  int unit;  // of the starting data set: PV and both sensors
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.chain.title << " in " << c.unit; }

// Another temperature unit than `unit`.
int OtherUnit(int unit) { return unit == ktr::kUnitDegF ? ktr::kUnitKelvin : ktr::kUnitDegF; }

class BaseLimits : public MethodTest, public ::testing::WithParamInterface<ChainCase> {
 protected:
  // A consistent offline data set: Pt100 on both sensors, every unit `unit`, the snapshot
  // taken, the limits those of a Pt100 in that unit.
  void Start(int pvMode, int unit) {
    SetAll({{"__QZV__OnlineMode", 0},
            {"__QZVsingleStorage_DownloadActive", 0},
            {"__QZVsingleStorage_write_protect_offline", 0},
            {"write_protect", 0},
            {"Channels", 1},
            {"QZVsingleStorage__Channels_LOCAL", 1},
            {"Function_Mode", 1},
            {"PV_Mode", pvMode},
            {"PV_Unit", unit},
            {"Sensortype_0", 12},
            {"Sensortype_1", 12},
            {"Sensor_Connection_0", 1},
            {"Sensor_Connection_1", 1},
            {"unit_0", unit},
            {"Unit_1", unit},
            {"rj_unit", unit},
            {"function_mode_old", 1},
            {"pv_mode_old", pvMode},
            {"pv_unit_old", unit},
            {"sensortype_0_old", 12},
            {"sensortype_1_old", 12},
            {"unit_0_old", unit},
            {"unit_1_old", unit}});
    const ktr::SensorRange pt100 = ktr::SensorRangeOf(12);
    const float lower = ktr::ConvertTemperature(pt100.lower, 32, unit, TemperatureMode::kAbsolute);
    const float upper = ktr::ConvertTemperature(pt100.upper, 32, unit, TemperatureMode::kAbsolute);
    const float span =
        ktr::ConvertTemperature(pt100.minSpan, 32, unit, TemperatureMode::kDifference);
    for (const Sensor& s : kSensors) {
      engine_->SetValue(s.lower, Variant(lower));
      engine_->SetValue(s.upper, Variant(upper));
      engine_->SetValue(s.span, Variant(span));
    }
    engine_->SetValue("sensor_lower_limit", Variant(lower));
    engine_->SetValue("sensor_upper_limit", Variant(upper));
    engine_->SetValue("sensor_minimum_span", Variant(span));
    engine_->SetValue("Out_Range_Low", Variant(lower));
    engine_->SetValue("Out_Range_High", Variant(upper));
  }

  // Each sensor's limits are its type's, in the unit it shows.
  void ExpectLimitsInTheShownUnit(const std::string& after) {
    for (const Sensor& s : kSensors) {
      const int type = static_cast<int>(Get(s.type));
      const int unit = static_cast<int>(Get(s.unit));
      SCOPED_TRACE(after + ": " + s.type + " " + std::to_string(type) + ", " + s.unit + " " +
                   std::to_string(unit));
      const ktr::SensorRange r = ktr::SensorRangeOf(type);
      if (ktr::IsOhmType(type) || ktr::IsMillivoltType(type)) {
        EXPECT_EQ(unit, ktr::IsOhmType(type) ? ktr::kUnitOhm : ktr::kUnitMillivolt);
        EXPECT_EQ(GetFloat(s.lower), r.lower);
        EXPECT_EQ(GetFloat(s.upper), r.upper);
        EXPECT_EQ(GetFloat(s.span), r.minSpan);
        continue;
      }
      ASSERT_TRUE(ktr::IsTemperatureUnit(unit));
      EXPECT_EQ(GetFloat(s.lower),
                ktr::ConvertTemperature(r.lower, 32, unit, TemperatureMode::kAbsolute));
      EXPECT_EQ(GetFloat(s.upper),
                ktr::ConvertTemperature(r.upper, 32, unit, TemperatureMode::kAbsolute));
      EXPECT_EQ(GetFloat(s.span),
                ktr::ConvertTemperature(r.minSpan, 32, unit, TemperatureMode::kDifference));
    }
    // Where the PV is one sensor, its limits are that sensor's.
    const int pvMode = static_cast<int>(Get("PV_Mode"));
    if (pvMode != 0 && pvMode != 32) return;
    const Sensor& pv = kSensors[pvMode == 0 ? 0 : 1];
    SCOPED_TRACE(after + ": PV_Mode " + std::to_string(pvMode));
    EXPECT_EQ(Get("PV_Unit"), Get(pv.unit));
    EXPECT_EQ(GetFloat("sensor_lower_limit"), GetFloat(pv.lower));
    EXPECT_EQ(GetFloat("sensor_upper_limit"), GetFloat(pv.upper));
    EXPECT_EQ(GetFloat("sensor_minimum_span"), GetFloat(pv.span));
  }
};

TEST_P(BaseLimits, FollowTheShownUnitAfterEveryEdit) {
  const ChainCase& c = GetParam();
  Start(c.chain.pvMode, c.unit);
  ExpectLimitsInTheShownUnit("start");
  for (auto [name, value] : c.chain.edits) {
    if (value == 0 && name != "PV_Mode" && name != "Function_Mode") value = OtherUnit(c.unit);
    const std::string edit = name + "=" + std::to_string(value);
    try {
      engine::OfflineEdit(*engine_, name, nlohmann::ordered_json(value));
    } catch (const engine::EditRejected& e) {
      FAIL() << edit << ": " << e.what();
    }
    ExpectLimitsInTheShownUnit(edit);
  }
}

// Unit edits give 0 for "another temperature unit than the data set's".
const Chain kChains[] = {
    {"Sensor1TypeWhileThePvUsesIt", 0, {{"Sensortype_0", 137}}},
    {"Sensor1TypeWhileFree", 32, {{"Sensortype_0", 137}}},
    {"Sensor2TypeWhileFree", 0, {{"Sensortype_1", 137}}},
    {"Sensor2TypeWhileThePvUsesIt", 32, {{"Sensortype_1", 137}}},
    {"SingleSensorAfterASensor1Type", 32, {{"Sensortype_0", 137}, {"Function_Mode", 0}}},
    {"SingleSensorAfterASensor1Unit", 32, {{"unit_0", 0}, {"Function_Mode", 0}}},
    {"PvModeToSensor2AndBack", 0, {{"Unit_1", 0}, {"PV_Mode", 32}, {"PV_Mode", 0}}},
    {"PvModeToTheMean", 32, {{"unit_0", 0}, {"PV_Mode", 4}}},
    {"PvUnit", 0, {{"PV_Unit", 0}}},
    {"PvUnitToOhmAndBack", 0, {{"PV_Unit", 37}, {"PV_Unit", 0}}},
    {"PvUnitToMillivoltAndBackWithBothSensors", 4, {{"PV_Unit", 36}, {"PV_Unit", 0}}},
    {"Sensor1Unit", 32, {{"unit_0", 0}}},
    {"Sensor2Unit", 0, {{"Unit_1", 0}}},
    {"Sensor1ToOhmAndBackWhileFree", 32, {{"Sensortype_0", 1}, {"Sensortype_0", 137}}},
    {"Sensor2ToMillivoltAndBackWhileFree", 0, {{"Sensortype_1", 129}, {"Sensortype_1", 12}}},
    {"Sensor2MillivoltThenTheMean", 0, {{"Sensortype_1", 129}, {"PV_Mode", 4}}},
    {"Sensor1OhmThenThePvUsesIt", 32, {{"Sensortype_0", 2}, {"PV_Mode", 0}}},
    // Sensor 1 in 4-wire turns a resistance sensor 2 into a thermocouple.
    {"FourWireSensor1WithAPt100Sensor2",
     0,
     {{"Unit_1", 0}, {"Function_Mode", 0}, {"Sensor_Connection_0", 2}}},
    {"FourWireSensor1WithAnOhmSensor2",
     0,
     {{"Function_Mode", 0}, {"Sensortype_1", 1}, {"Sensor_Connection_0", 2}}},
};

std::vector<ChainCase> AllCases() {
  std::vector<ChainCase> out;
  for (const Chain& chain : kChains) {
    for (int unit : {ktr::kUnitDegC, ktr::kUnitDegF, ktr::kUnitDegR, ktr::kUnitKelvin}) {
      out.push_back({chain, unit});
    }
  }
  return out;
}

std::string CaseName(const ::testing::TestParamInfo<ChainCase>& info) {
  static const char* const kUnitNames[] = {"DegC", "DegF", "DegR", "Kelvin"};
  return info.param.chain.title + "In" + kUnitNames[info.param.unit - ktr::kUnitDegC];
}

INSTANTIATE_TEST_SUITE_P(Chains, BaseLimits, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace methods_test
