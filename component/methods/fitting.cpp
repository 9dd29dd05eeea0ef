// The small methods that keep the configuration of the two measuring channels consistent
// while the user edits it: channel count, function mode, PV mode, sensor types, the sensor-2
// connection and the units, and the offline key code against the offline protection state.
#include "frame/sensor_groups.h"
#include "methods/bodies.h"

namespace ktr::methods {

namespace {

// Device parameter index of PV_Mode.
constexpr std::int16_t kParamPvMode = 18;

bool Changed(MethodRun& m, const char* name, const char* old) {
  return m.GetInt(name) != m.GetInt(old);
}

// One sensor's side of the unit fitting.
struct SensorUnit {
  const char* type;
  const char* typeOld;
  const char* unit;
  const char* unitOld;
  std::int16_t pvModeWithoutSensor;  // the PV mode in which the PV does not use this sensor
};

constexpr SensorUnit kSensor1Unit{"Sensortype_0", "sensortype_0_old", "unit_0", "unit_0_old",
                                  kPvModeSensor2};
constexpr SensorUnit kSensor2Unit{"Sensortype_1", "sensortype_1_old", "Unit_1", "unit_1_old",
                                  kPvModeSensor1};

// The PV unit follows the sensor's kind of quantity while the PV uses the sensor, then the
// sensor's unit does.
void FitUnitsToSensortype(MethodRun& m, const SensorUnit& s) {
  if (Changed(m, s.type, s.typeOld) || Changed(m, s.unit, s.unitOld)) {
    const std::int16_t t = m.GetInt(s.type);
    if (IsTemperatureType(t)) {
      if (!IsTemperatureUnit(m.GetInt("PV_Unit")) && m.GetInt("PV_Mode") != s.pvModeWithoutSensor) {
        m.SetInt("PV_Unit", kUnitDegC);
      }
      if (!IsTemperatureUnit(m.GetInt(s.unit))) m.SetInt(s.unit, kUnitDegC);
    } else {
      std::int16_t unit = 0;
      if (IsOhmType(t)) {
        unit = kUnitOhm;
      } else if (IsMillivoltType(t)) {
        unit = kUnitMillivolt;
      }
      if (unit != 0) {
        if (m.GetInt("PV_Unit") != unit && m.GetInt("PV_Mode") != s.pvModeWithoutSensor) {
          m.SetInt("PV_Unit", unit);
        }
        if (m.GetInt(s.unit) != unit) m.SetInt(s.unit, unit);
      }
    }
  }
  m.Save();
}

}  // namespace

void PostReadChannels(MethodRun& m) { m.Save(); }

void PostEditChannels(MethodRun& m) {
  m.Assign("QZVsingleStorage__Channels_LOCAL", "Channels");
  m.Save();
}

void PostEditChannelsLocal(MethodRun& m) {
  m.Assign("Channels", "QZVsingleStorage__Channels_LOCAL");
  m.Save();
}

void OneChannelOffline(MethodRun& m) {
  if (m.GetInt("Channels") == 0) {
    m.SetInt("Function_Mode", 0);
    m.SetInt("PV_Mode", kPvModeSensor1);
  }
  m.Save();
}

void SingleSensOffline(MethodRun& m) {
  if (m.GetInt("Function_Mode") != 0) return;
  m.SetInt("PV_Mode", kPvModeSensor1);
  m.Save();
  if (m.GetInt("__QZV__OnlineMode") != 1) return;
  m.SetInt("variable_array_index_write", kParamPvMode);
  m.Save();
  m.Send(145);
}

void PostEditFunctionMode(MethodRun& m) {
  if (m.GetInt("__QZV__OnlineMode") != 0) return;
  if (m.GetInt("Function_Mode") == 0 && m.GetInt("PV_Mode") != kPvModeSensor1) {
    m.SetInt("PV_Mode", kPvModeSensor1);
  }
  m.Save();
}

void FitSensorUnitToPvUnitOffline(MethodRun& m) {
  if (m.GetInt("__QZV__OnlineMode") == 0 &&
      (Changed(m, "PV_Mode", "pv_mode_old") || Changed(m, "Function_Mode", "function_mode_old"))) {
    const std::int16_t pvMode = m.GetInt("PV_Mode");
    if (pvMode == kPvModeSensor1) {
      m.Assign("unit_0", "PV_Unit");
      m.Assign("rj_unit", "PV_Unit");
    } else if (pvMode == kPvModeSensor2) {
      m.Assign("Unit_1", "PV_Unit");
      m.Assign("rj_unit", "PV_Unit");
    } else {
      m.Assign("unit_0", "PV_Unit");
      m.Assign("rj_unit", "PV_Unit");
      m.Assign("Unit_1", "PV_Unit");
    }
  }
  m.Save();
}

void ChangeSensortypesOffline(MethodRun& m) {
  if (Changed(m, "PV_Mode", "pv_mode_old") || Changed(m, "PV_Unit", "pv_unit_old")) {
    const std::int16_t pvUnit = m.GetInt("PV_Unit");
    const std::int16_t pvMode = m.GetInt("PV_Mode");
    // The sensors the PV uses must measure in the PV unit's kind of quantity.
    auto fit = [&](bool (*suits)(std::int64_t), std::int16_t replacement) {
      if (PvUsesSensor1(pvMode) && !suits(m.GetInt("Sensortype_0"))) {
        m.SetInt("Sensortype_0", replacement);
      }
      if (PvUsesSensor2(pvMode) && !suits(m.GetInt("Sensortype_1"))) {
        m.SetInt("Sensortype_1", replacement);
      }
    };
    // Outside the millivolt input, a 4-wire connection on sensor 1 becomes 3-wire.
    auto noFourWire = [&] {
      if (m.GetInt("Sensor_Connection_0") == 2) m.SetInt("Sensor_Connection_0", 1);
    };
    if (pvUnit == kUnitOhm) {
      fit(IsOhmType, kSensorOhm400);
      noFourWire();
    } else if (pvUnit == kUnitMillivolt) {
      fit(IsMillivoltType, kSensorMillivolt);
    } else {
      fit(IsTemperatureType, kSensorPt100);
      noFourWire();
    }
    if (m.GetInt("pv_unit_old") != m.GetInt("PV_Unit")) m.Assign("pv_unit_old", "PV_Unit");
  }
  m.Save();
}

void FitPvModeToSensortypesOffline(MethodRun& m) {
  if (Changed(m, "Sensortype_0", "sensortype_0_old") ||
      Changed(m, "Sensortype_1", "sensortype_1_old")) {
    const std::int16_t pvMode = m.GetInt("PV_Mode");
    if (pvMode != kPvModeSensor1 && pvMode != kPvModeSensor2) {
      const std::int16_t t0 = m.GetInt("Sensortype_0");
      const std::int16_t t1 = m.GetInt("Sensortype_1");
      // The two sensors measure different kinds of quantity: the PV takes sensor 1 alone.
      if ((IsTemperatureType(t0) && !IsTemperatureType(t1)) ||
          (IsMillivoltType(t0) && !IsMillivoltType(t1)) || (IsOhmType(t0) && !IsOhmType(t1))) {
        m.SetInt("PV_Mode", kPvModeSensor1);
      }
    }
  }
  m.Save();
}

void FitSensorConnection1ToSensortype0Offline(MethodRun& m) {
  if (m.GetInt("Sensor_Connection_0") == 2) {
    // Sensor 1 in 4-wire occupies the terminals a resistance sensor 2 would need.
    const bool retyped = IsResistanceWiredType(m.GetInt("Sensortype_1"));
    if (retyped) {
      m.SetInt("Sensor_Connection_1", 1);
      m.SetInt("Sensortype_1", kSensorTcTypeK);
    }
    if (m.GetInt("Unit_1") == kUnitOhm) m.SetInt("Unit_1", kUnitDegC);
    if (m.GetInt("PV_Mode") == kPvModeSensor2) m.SetInt("PV_Unit", kUnitDegC);
    // The thermocouple's limits replace those of the sensor it replaces (an Ohm range would
    // otherwise be shown in degC).
    if (retyped) WriteSensor2BaseLimits(m);
  }
  m.Save();
}

void FitUnitsToSensortype0Offline(MethodRun& m) { FitUnitsToSensortype(m, kSensor1Unit); }

void FitUnitsToSensortype1Offline(MethodRun& m) { FitUnitsToSensortype(m, kSensor2Unit); }

void PostEditKeyCodeEditOffline(MethodRun& m) {
  const bool released = m.GetInt("__QZVsingleStorage_KeyCode_Edit_offline") == kReleaseKeyCode;
  m.SetInt("__QZVsingleStorage_write_protect_offline", released ? 0 : 1);
  m.Save();
}

}  // namespace ktr::methods
