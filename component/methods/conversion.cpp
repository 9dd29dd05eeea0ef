// Conversion of the stored temperature values of an offline data set when units, sensor
// types, the PV mode or the function mode change, and the recomputation of the sensor and PV
// limits. The _old snapshot copies tell what changed.
#include <initializer_list>

#include "methods/bodies.h"
#include "methods/temperature.h"

namespace ktr::methods {

namespace {

using enum TemperatureMode;

// A pair of a variable and its snapshot copy.
struct Snapshot {
  const char* current;
  const char* old;
};

bool AnyChanged(MethodRun& m, std::initializer_list<Snapshot> pairs) {
  for (const auto& p : pairs) {
    if (m.GetInt(p.old) != m.GetInt(p.current)) return true;
  }
  return false;
}

// The unit values are converted into: a unit variable holding mV or Ohm counts as degC.
std::int16_t TargetUnit(std::int16_t unit) {
  return unit == kUnitMillivolt || unit == kUnitOhm ? static_cast<std::int16_t>(kUnitDegC) : unit;
}

// Reads a stored value, converts it and writes it back (also when it stays the same).
void Convert(MethodRun& m, const char* name, std::int16_t from, std::int16_t to,
             TemperatureMode mode) {
  m.SetFloat(name, ConvertTemperature(m.GetFloat(name), from, to, mode));
}

// Indicator values that mark "nothing measured yet".
constexpr float kMaxIndicatorReset = -9999.9f;
constexpr float kMinIndicatorReset = 9999.9f;

struct SensorValues {
  const char* unit;
  const char* unitOld;
  const char* type;
  const char* typeOld;
  const char* value;
  const char* rjFixedValue;
  const char* maxIndicator;
  const char* minIndicator;
  const char* minRange;
  const char* maxRange;
  const char* minSpan;
  const char* bias;
  bool minIndicatorResetFirst;
};

constexpr SensorValues kSensor1{"unit_0",
                                "unit_0_old",
                                "Sensortype_0",
                                "sensortype_0_old",
                                "Value_0",
                                "RJ_Fixed_Value_0",
                                "Max_Indicator_0",
                                "Min_Indicator_0",
                                "min_sensor_0_range_local",
                                "max_sensor_0_range_local",
                                "sensor_0_min_span_local",
                                "Bias_0",
                                false};
constexpr SensorValues kSensor2{"Unit_1",
                                "unit_1_old",
                                "Sensortype_1",
                                "sensortype_1_old",
                                "Value_1",
                                "RJ_Fixed_Value_1",
                                "Max_Indicator_1",
                                "Min_Indicator_1",
                                "min_sensor_1_range_local",
                                "max_sensor_1_range_local",
                                "sensor_1_min_span_local",
                                "Bias_1",
                                true};

// The base limits of a sensor type are temperatures in degC, except those of the resistance
// transmitters (Ohm) and of the millivolt input (mV).
bool BaseLimitsAreTemperatures(std::int16_t type) {
  return !IsOhmType(type) && !IsMillivoltType(type);
}

// A sensor's base limits just written in degC go into the unit its stored values are in: the
// snapshot unit, which the sensor's conversion converts from.
void BaseLimitsIntoSnapshotUnit(MethodRun& m, const SensorValues& s) {
  if (!BaseLimitsAreTemperatures(m.GetInt(s.type))) return;
  const std::int16_t unit = m.GetInt(s.unitOld);
  if (unit == kUnitDegC || !IsTemperatureUnit(unit)) return;
  Convert(m, s.minRange, kUnitDegC, unit, kAbsolute);
  Convert(m, s.maxRange, kUnitDegC, unit, kAbsolute);
  Convert(m, s.minSpan, kUnitDegC, unit, kDifference);
}

// The snapshot both sensor conversions compare against, in the order they compare it.
bool SensorSnapshotChanged(MethodRun& m) {
  return AnyChanged(m, {{"PV_Mode", "pv_mode_old"},
                        {"Function_Mode", "function_mode_old"},
                        {"unit_0", "unit_0_old"},
                        {"Unit_1", "unit_1_old"},
                        {"PV_Unit", "pv_unit_old"},
                        {"Sensortype_0", "sensortype_0_old"},
                        {"Sensortype_1", "sensortype_1_old"}});
}

// Converts one sensor's values from its snapshot unit into its current unit. Its indicators
// start afresh when the sensor type changed.
void ConvertSensorValues(MethodRun& m, const SensorValues& s) {
  const std::int16_t from = m.GetInt(s.unitOld);
  const std::int16_t to = TargetUnit(m.GetInt(s.unit));
  Convert(m, s.value, from, to, kAbsolute);
  Convert(m, s.rjFixedValue, from, to, kAbsolute);
  if (m.GetInt(s.type) == m.GetInt(s.typeOld)) {
    Convert(m, s.maxIndicator, from, to, kAbsolute);
    Convert(m, s.minIndicator, from, to, kAbsolute);
  } else if (s.minIndicatorResetFirst) {
    m.SetFloat(s.minIndicator, kMinIndicatorReset);
    m.SetFloat(s.maxIndicator, kMaxIndicatorReset);
  } else {
    m.SetFloat(s.maxIndicator, kMaxIndicatorReset);
    m.SetFloat(s.minIndicator, kMinIndicatorReset);
  }
  // The base limits are held in the snapshot unit, or in degC while that is no temperature
  // unit (the range fitting writes them so); those in Ohm or mV are no temperatures.
  const std::int16_t limitsFrom = !BaseLimitsAreTemperatures(m.GetInt(s.type)) ? to
                                  : IsTemperatureUnit(from)                    ? from
                                                                               : kUnitDegC;
  Convert(m, s.minRange, limitsFrom, to, kAbsolute);
  Convert(m, s.maxRange, limitsFrom, to, kAbsolute);
  Convert(m, s.minSpan, limitsFrom, to, kDifference);
  Convert(m, s.bias, from, to, kDifference);
}

bool PvUnitSnapshotChanged(MethodRun& m) {
  return AnyChanged(m, {{"PV_Unit", "pv_unit_old"}, {"Function_Mode", "function_mode_old"}});
}

void WriteSensorRange(MethodRun& m, const char* type, const char* maxRange, const char* minRange,
                      const char* minSpan) {
  const SensorRange r = SensorRangeOf(m.GetInt(type));
  m.SetFloat(maxRange, r.upper);
  m.SetFloat(minRange, r.lower);
  m.SetFloat(minSpan, r.minSpan);
}

}  // namespace

void WriteSensor2BaseLimits(MethodRun& m) {
  WriteSensorRange(m, kSensor2.type, kSensor2.maxRange, kSensor2.minRange, kSensor2.minSpan);
  BaseLimitsIntoSnapshotUnit(m, kSensor2);
}

void ConvertUnit0RelatedValuesOffline(MethodRun& m) {
  if (SensorSnapshotChanged(m)) ConvertSensorValues(m, kSensor1);
  m.Save();
}

void ConvertUnit1RelatedValuesOffline(MethodRun& m) {
  if (SensorSnapshotChanged(m)) {
    ConvertSensorValues(m, kSensor2);
    // The snapshot now matches the data set (the PV unit's copy is taken when the sensor
    // types have been fitted to it).
    for (const Snapshot& s :
         {Snapshot{"PV_Mode", "pv_mode_old"}, Snapshot{"Function_Mode", "function_mode_old"},
          Snapshot{"Sensortype_0", "sensortype_0_old"},
          Snapshot{"Sensortype_1", "sensortype_1_old"}, Snapshot{"unit_0", "unit_0_old"},
          Snapshot{"Unit_1", "unit_1_old"}}) {
      if (m.GetInt(s.old) != m.GetInt(s.current)) m.Assign(s.old, s.current);
    }
  }
  m.Save();
}

void ConvertPvUnitRelatedValuesOffline(MethodRun& m) {
  if (PvUnitSnapshotChanged(m)) {
    const std::int16_t from = m.GetInt("pv_unit_old");
    const std::int16_t to = TargetUnit(m.GetInt("PV_Unit"));
    m.Assign("rj_unit", "PV_Unit");
    const std::int16_t pvMode = m.GetInt("PV_Mode");
    if (pvMode == kPvModeSensor1) {
      m.Assign("unit_0", "PV_Unit");
    } else if (pvMode == kPvModeSensor2) {
      m.Assign("Unit_1", "PV_Unit");
    } else {
      m.Assign("unit_0", "PV_Unit");
      m.Assign("Unit_1", "PV_Unit");
    }
    // RJ_Value is left to convert_rj_values_related_pv_unit_offline, which always runs
    // after this method with the same snapshot: converting it here too would convert it twice.
    for (const char* name : {"Out_Value", "Out_Range_Low", "Out_Range_High", "sensor_lower_limit",
                             "sensor_upper_limit", "Temperature_Threshold"}) {
      Convert(m, name, from, to, kAbsolute);
    }
    Convert(m, "sensor_minimum_span", from, to, kDifference);
  }
  m.Save();
}

void ConvertRjValuesRelatedPvUnitOffline(MethodRun& m) {
  if (PvUnitSnapshotChanged(m)) {
    const std::int16_t from = m.GetInt("pv_unit_old");
    const std::int16_t to = TargetUnit(m.GetInt("PV_Unit"));
    m.Assign("rj_unit", "PV_Unit");
    for (const char* name : {"RJ_Value", "RJ_Max_Indicator", "RJ_Min_Indicator"}) {
      Convert(m, name, from, to, kAbsolute);
    }
  }
  m.Save();
}

void SetOutputMinMaxRangeAndSpanOffline(MethodRun& m) {
  const std::int16_t pvMode = m.GetInt("PV_Mode");
  const bool changed =
      m.GetInt("pv_mode_old") != pvMode || AnyChanged(m, {{"Sensortype_0", "sensortype_0_old"},
                                                          {"Sensortype_1", "sensortype_1_old"},
                                                          {"Function_Mode", "function_mode_old"},
                                                          {"PV_Unit", "pv_unit_old"}});
  if (changed) {
    WriteSensorRange(m, "Sensortype_0", "max_sensor_0_range_local", "min_sensor_0_range_local",
                     "sensor_0_min_span_local");
    WriteSensorRange(m, "Sensortype_1", "max_sensor_1_range_local", "min_sensor_1_range_local",
                     "sensor_1_min_span_local");

    // PV limits from the sensor limits, in degC (Ohm or mV for those sensor types).
    bool limitsSet = true;
    bool spanSet = true;
    switch (pvMode) {
      case 0:
      case 8:
      case 16:
        m.Assign("sensor_lower_limit", "min_sensor_0_range_local");
        m.Assign("sensor_upper_limit", "max_sensor_0_range_local");
        m.Assign("sensor_minimum_span", "sensor_0_min_span_local");
        break;
      case 32:
      case 64:
        m.Assign("sensor_lower_limit", "min_sensor_1_range_local");
        m.Assign("sensor_upper_limit", "max_sensor_1_range_local");
        m.Assign("sensor_minimum_span", "sensor_1_min_span_local");
        break;
      case 2: {
        const double min0 = m.GetFloat("min_sensor_0_range_local");
        const double max1 = m.GetFloat("max_sensor_1_range_local");
        m.SetFloat("sensor_lower_limit", static_cast<float>(min0 - max1));
        m.SetFloat("sensor_upper_limit", static_cast<float>(max1 - min0));
        spanSet = false;
        break;
      }
      case 4: {
        const double min0 = m.GetFloat("min_sensor_0_range_local");
        const double min1 = m.GetFloat("min_sensor_1_range_local");
        const double max0 = m.GetFloat("max_sensor_0_range_local");
        const double max1 = m.GetFloat("max_sensor_1_range_local");
        m.SetFloat("sensor_lower_limit", static_cast<float>((min0 + min1) / 2));
        m.SetFloat("sensor_upper_limit", static_cast<float>((max0 + max1) / 2));
        spanSet = false;
        break;
      }
      default:
        limitsSet = false;
        spanSet = false;
        break;
    }

    // The limits just computed go into the PV unit before the output range is checked against
    // them; values this run did not compute are in the PV unit already.
    const std::int16_t pvUnit = m.GetInt("pv_unit_old");
    if (limitsSet) {
      Convert(m, "sensor_upper_limit", kUnitDegC, pvUnit, kAbsolute);
      Convert(m, "sensor_lower_limit", kUnitDegC, pvUnit, kAbsolute);
    }
    if (spanSet) Convert(m, "sensor_minimum_span", kUnitDegC, pvUnit, kDifference);

    const float lower = m.GetFloat("sensor_lower_limit");
    const float upper = m.GetFloat("sensor_upper_limit");
    const float high = m.GetFloat("Out_Range_High");
    if (high > upper || high < lower) m.Assign("Out_Range_High", "sensor_upper_limit");
    const float low = m.GetFloat("Out_Range_Low");
    if (low < lower || low > upper) m.Assign("Out_Range_Low", "sensor_lower_limit");

    BaseLimitsIntoSnapshotUnit(m, kSensor1);
    BaseLimitsIntoSnapshotUnit(m, kSensor2);
  }
  m.Save();
}

}  // namespace ktr::methods
