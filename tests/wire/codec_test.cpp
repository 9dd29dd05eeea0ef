// The engine's frame codec against the simulated transmitter: every command of the component
// round-trips, the parameter commands over the whole parameter map, wire floats keep their
// bits, and broken replies end the step with a nonzero status without writing anything.
#include "engine/codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <set>

#include "device/ktr520.h"
#include "device/parameters.h"
#include "engine/dataset.h"
#include "link/frame_link.h"
#include "link/hart_ip.h"
#include "link/in_process.h"
#include "support/fixture.h"
#include "wire_helpers.h"

namespace {

using engine::HartDeviceLink;
using engine::Variant;
using hart::Bytes;
using wiretest::DataSet;

// A link that hands each reply to a fault before returning it.
class FaultyLink : public hartlink::FrameLink {
 public:
  using Fault = std::function<Bytes(Bytes)>;
  // `command` < 0: every reply.
  FaultyLink(std::shared_ptr<hartlink::FrameLink> inner, Fault fault, int command = -1)
      : inner_(std::move(inner)), fault_(std::move(fault)), command_(command) {}
  Bytes Exchange(const Bytes& request) override {
    Bytes reply = inner_->Exchange(request);
    // The request is parsed, not the reply, so a fault that garbles the reply cannot change
    // whether it applies. With a command set, a request that does not parse or names another
    // command passes its reply through untouched.
    const auto parsed = hart::ParseFrame(request);
    if (command_ >= 0 && (!parsed || parsed->command != command_)) return reply;
    // The reply is moved into the fault, so a fault may edit it in place, return a new one or
    // throw, as the dropped-connection case does.
    return fault_(std::move(reply));
  }

 private:
  // Held shared so several faulty links can wrap one sound link, as the random-reply test does.
  std::shared_ptr<hartlink::FrameLink> inner_;
  Fault fault_;
  // Negative means every reply is faulted, whatever the command.
  int command_;
};

// Each test starts with a fresh simulated transmitter reached in process. Tests that need clean
// device state between cases replace device_ and call Connect again, while the engine E() and its
// values carry over from case to case.
class Codec : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Connect(std::make_shared<hartlink::InProcessLink>(device_));
  }
  // Replaces the whole HartDeviceLink, so anything the old link learned, such as the identity from
  // command 0, is dropped with it.
  void Connect(std::shared_ptr<hartlink::FrameLink> link) {
    link_ = std::make_unique<HartDeviceLink>(E(), std::move(link));
  }
  // A new DataSet is made for each transaction. The returned status is 0 on success, a response
  // code for error replies, or one of the link's own error constants; the command name must exist,
  // since its description is dereferenced unchecked.
  int Send(const std::string& command) {
    DataSet values(E());
    return link_->Transact(*E().DescribeCommand(command), values);
  }
  // The index variable must be set before Send, because the request is encoded from the engine's
  // values; for example, index 23 with variable_array_index_write selects Out_Damping.
  int SendIndexed(const std::string& command, const char* indexVariable, int index) {
    E().SetValue(indexVariable, Variant(static_cast<std::int32_t>(index)));
    return Send(command);
  }
  double Num(const std::string& name) { return E().GetValue(name).AsDouble(); }
  std::string Text(const std::string& name) { return E().GetValue(name).AsString(); }
  // Without this the transmitter refuses writes with kWriteProtected, as the error-response test
  // shows for a locked device.
  void Unlock() {
    device_->SetNumber("KeyCode_Edit", device::kUnlockCode);
    device_->SetNumber("write_protect", 0);
  }

  std::shared_ptr<device::Ktr520> device_ = std::make_shared<device::Ktr520>();
  std::unique_ptr<HartDeviceLink> link_;
};

// ------------------------------------------------------------------ every command

struct CommandCase {
  const char* name;
  int number;
  // Runs before the command is sent, setting device state or the engine values the request is
  // built from.
  std::function<void(device::Ktr520&, engine::Engine&)> prepare;
  // Runs after a successful exchange and checks the device side, the engine side, or both.
  std::function<void(device::Ktr520&, engine::Engine&)> check;
};

void ExpectNumber(engine::Engine& e, const char* name, double expected) {
  const Variant v = e.GetValue(name);
  // An ASSERT, so an empty or non-numeric value ends the case before AsDouble is read.
  ASSERT_TRUE(v.IsNumeric() && !v.IsEmpty()) << name << " holds no number";
  // The tolerance absorbs single-precision wire values, such as 20 - 0.16 * 55.5 = 11.12, which a
  // float does not hold exactly.
  EXPECT_NEAR(v.AsDouble(), expected, 1e-4) << name;
}
void ExpectText(engine::Engine& e, const char* name, const std::string& expected) {
  // The type is checked first, so a number that merely prints as the text does not pass.
  ASSERT_EQ(e.GetValue(name).type(), Variant::Type::String) << name;
  EXPECT_EQ(e.GetValue(name).AsString(), expected) << name;
}

const std::vector<CommandCase>& CommandCases() {
  // Built once on first call; exactly 19 entries, one per command of the component, which the
  // round-trip test checks.
  static const std::vector<CommandCase> cases = {
      {"read_unique_identifier", 0,
       [](device::Ktr520& d, engine::Engine&) {
         // Only these identity fields are set; the other expected identity values come from the
         // simulated transmitter's defaults.
         d.SetNumber("device_id", 0x123456);
         d.SetNumber("hardware_revision", 21);
         d.SetNumber("physical_signaling_code", 2);
       },
       [](device::Ktr520&, engine::Engine& e) {
         ExpectNumber(e, "manufacturer_id", 17);
         ExpectNumber(e, "device_type", 202);
         ExpectNumber(e, "request_preambles", 5);
         ExpectNumber(e, "universal_revision", 5);
         ExpectNumber(e, "transmitter_revision", 2);
         ExpectNumber(e, "software_revision", 1);
         ExpectNumber(e, "hardware_revision", 21);
         ExpectNumber(e, "physical_signaling_code", 2);
         ExpectNumber(e, "device_flags", 0);
         ExpectNumber(e, "device_id", 0x123456);
       }},
      {"read_pv", 1, [](device::Ktr520& d, engine::Engine&) { d.SetProcessTemperature(1, 55.5); },
       [](device::Ktr520&, engine::Engine& e) {
         ExpectNumber(e, "loc_pv_unit", 32);
         ExpectNumber(e, "loc_pv_value", 55.5);
       }},
      {"read_pv_current_and_percent_range", 2,
       [](device::Ktr520& d, engine::Engine&) { d.SetProcessTemperature(1, 55.5); },
       [](device::Ktr520&, engine::Engine& e) {
         // The expected current falls as the value rises: 20 - 0.16 * 55.5 = 11.12 mA. With the 0
         // to 100 range that command 15 reports, the percent of range equals the value, 55.5.
         ExpectNumber(e, "loc_pv_analog_value", 20 - 0.16 * 55.5);
         ExpectNumber(e, "loc_percent_range", 55.5);
       }},
      {"read_dynamic_variables_and_pv_current", 3,
       [](device::Ktr520& d, engine::Engine&) {
         d.SetProcessTemperature(0, 30);
         // The primary value follows channel 1, not channel 0: with 25 there the current is 20 -
         // 0.16 * 25 = 16 mA. RJ_Value 23 is not set here and comes from the device's defaults.
         d.SetProcessTemperature(1, 25);
       },
       [](device::Ktr520&, engine::Engine& e) {
         ExpectNumber(e, "loc_pv_analog_value", 16);
         ExpectNumber(e, "loc_pv_unit", 32);
         ExpectNumber(e, "loc_pv_value", 25);
         ExpectNumber(e, "rj_unit", 32);
         ExpectNumber(e, "RJ_Value", 23);
         ExpectNumber(e, "unit_0", 32);
         ExpectNumber(e, "Value_0", 30);
         ExpectNumber(e, "Unit_1", 32);
         ExpectNumber(e, "Value_1", 25);
       }},
      {"write_polling_address", 6,
       [](device::Ktr520&, engine::Engine& e) {
         e.SetValue("polling_address", Variant(std::int32_t{4}));
       },
       [](device::Ktr520& d, engine::Engine& e) {
         EXPECT_EQ(d.Number("polling_address"), 4);
         ExpectNumber(e, "polling_address", 4);
       }},
      {"read_unique_identifier_with_tag", 11,
       [](device::Ktr520& d, engine::Engine& e) {
         d.SetNumber("device_id", 77);
         // The engine's tag goes out in the request; the check only looks at the identity that
         // comes back.
         e.SetValue("tag", Variant("ktr520"));
       },
       [](device::Ktr520&, engine::Engine& e) {
         ExpectNumber(e, "device_type", 202);
         ExpectNumber(e, "device_id", 77);
       }},
      {"read_message", 12,
       [](device::Ktr520& d, engine::Engine&) { d.SetText("message", "HELLO FROM THE FIELD"); },
       [](device::Ktr520&, engine::Engine& e) {
         ExpectText(e, "message", "HELLO FROM THE FIELD");
       }},
      {"read_tag_descriptor_date", 13,
       [](device::Ktr520& d, engine::Engine&) {
         d.SetText("tag", "TT-101");
         d.SetText("descriptor", "BOILER OUTLET");
         // Set as 29 February 2024; the engine holds the year less 1900, so it reads back as
         // Date{29, 2, 124}.
         d.SetDate(29, 2, 2024);
       },
       [](device::Ktr520&, engine::Engine& e) {
         ExpectText(e, "tag", "TT-101");
         ExpectText(e, "descriptor", "BOILER OUTLET");
         EXPECT_EQ(e.GetValue("date"), Variant(host::Date{29, 2, 124}));
       }},
      {"read_pv_sensor_info", 14,
       [](device::Ktr520& d, engine::Engine&) { d.SetNumber("sensor_serial_number", 4711); },
       [](device::Ktr520&, engine::Engine& e) {
         ExpectNumber(e, "loc_pv_serial_number", 4711);
         ExpectNumber(e, "loc_pv_unit", 32);
         ExpectNumber(e, "sensor_upper_limit", 1372);
         ExpectNumber(e, "sensor_lower_limit", -270);
         ExpectNumber(e, "sensor_minimum_span", 50);
       }},
      {"read_pv_output_info", 15, [](device::Ktr520&, engine::Engine&) {},
       [](device::Ktr520&, engine::Engine& e) {
         ExpectNumber(e, "loc_alarm_code", 0);
         ExpectNumber(e, "input_transfer_function", 0);
         ExpectNumber(e, "loc_pv_unit", 32);
         ExpectNumber(e, "loc_pv_upper_range_value", 100);
         ExpectNumber(e, "loc_pv_lower_range_value", 0);
         ExpectNumber(e, "loc_pv_damping", 0);
         ExpectNumber(e, "write_protect", 0);
         ExpectNumber(e, "private_label_distributor", 17);
       }},
      {"read_final_assembly_number", 16,
       [](device::Ktr520& d, engine::Engine&) { d.SetNumber("final_assembly_number", 16777215); },
       [](device::Ktr520&, engine::Engine& e) {
         ExpectNumber(e, "final_assembly_number", 16777215);
       }},
      {"write_message", 17,
       [](device::Ktr520&, engine::Engine& e) {
         // Written in lower case, but both the device and the engine echo hold upper case
         // afterwards, because packed ASCII carries no lower-case letters.
         e.SetValue("message", Variant("a new message, lower case"));
       },
       [](device::Ktr520& d, engine::Engine& e) {
         EXPECT_EQ(d.Text("message"), "A NEW MESSAGE, LOWER CASE");
         ExpectText(e, "message", "A NEW MESSAGE, LOWER CASE");
       }},
      {"write_tag_descriptor_date", 18,
       [](device::Ktr520&, engine::Engine& e) {
         e.SetValue("tag", Variant("TT-202"));
         e.SetValue("descriptor", Variant("RETURN LINE"));
         e.SetValue("date", Variant(host::Date{3, 7, 125}));
       },
       [](device::Ktr520& d, engine::Engine& e) {
         EXPECT_EQ(d.Text("tag"), "TT-202");
         EXPECT_EQ(d.Text("descriptor"), "RETURN LINE");
         // On the device the date is three raw bytes in the same day, month, year-less-1900 order
         // as the engine's Date.
         EXPECT_EQ(d.Raw("date"), (Bytes{3, 7, 125}));
         EXPECT_EQ(e.GetValue("date"), Variant(host::Date{3, 7, 125}));
       }},
      {"write_final_assembly_number", 19,
       [](device::Ktr520&, engine::Engine& e) {
         e.SetValue("final_assembly_number", Variant(std::int32_t{654321}));
       },
       [](device::Ktr520& d, engine::Engine& e) {
         EXPECT_EQ(d.Number("final_assembly_number"), 654321);
         ExpectNumber(e, "final_assembly_number", 654321);
       }},
      {"write_number_of_response_preambles", 59,
       [](device::Ktr520&, engine::Engine& e) {
         e.SetValue("response_preambles", Variant(std::int32_t{9}));
       },
       [](device::Ktr520& d, engine::Engine& e) {
         EXPECT_EQ(d.Number("response_preambles"), 9);
         ExpectNumber(e, "response_preambles", 9);
       }},
      {"reset_configuration_change_flag", 38, [](device::Ktr520&, engine::Engine&) {},
       [](device::Ktr520& d, engine::Engine& e) {
         EXPECT_EQ(d.Number("Configuration_Changed"), 0);
         // After command 38 the 0x40 bit of the stored device status must be clear.
         EXPECT_FALSE(static_cast<int>(e.GetValue("device_status").AsDouble()) & 0x40);
       }},
      {"read_unit_parameter", 144,
       [](device::Ktr520& d, engine::Engine& e) {
         d.SetProcessTemperature(0, -12.25);
         // Index 3 selects Value_0. The reply echoes the index and fills both unit_0 and Value_0.
         e.SetValue("variable_array_index_read", Variant(std::int32_t{3}));
       },
       [](device::Ktr520&, engine::Engine& e) {
         ExpectNumber(e, "variable_array_index_read", 3);
         ExpectNumber(e, "unit_0", 32);
         ExpectNumber(e, "Value_0", -12.25);
       }},
      {"write_unit_parameter", 145,
       [](device::Ktr520&, engine::Engine& e) {
         e.SetValue("variable_array_index_write", Variant(std::int32_t{23}));
         // Index 23 is Out_Damping; the reply also sets nul_unit, which is expected to be 251.
         e.SetValue("Out_Damping", Variant(12.5f));
       },
       [](device::Ktr520& d, engine::Engine& e) {
         EXPECT_EQ(d.Number("Out_Damping"), 12.5);
         ExpectNumber(e, "Out_Damping", 12.5);
         ExpectNumber(e, "nul_unit", 251);
       }},
      {"read_diagnostic", 231, [](device::Ktr520& d, engine::Engine&) { d.SetDiagnostic(12800); },
       [](device::Ktr520&, engine::Engine& e) {
         ExpectNumber(e, "channel_command231", 1);
         ExpectNumber(e, "DeviceStatus_command231", 1);
         ExpectNumber(e, "StatusInformation_command231", 12800);
       }},
  };
  return cases;
}

// Two checks run in order. First every command the engine lists must have a case, and there must
// be exactly 19 cases. Then each case gets a fresh, unlocked transmitter and a new connection, so
// one case's writes cannot leak into the next case's device.
TEST_F(Codec, EveryCommandOfTheComponentRoundTrips) {
  std::set<std::string> covered;
  for (const auto& c : CommandCases()) covered.insert(c.name);
  for (const auto& name : E().CommandList()) {
    EXPECT_TRUE(covered.count(name)) << name << " has no round-trip case";
  }
  ASSERT_EQ(covered.size(), 19u);
  for (const auto& c : CommandCases()) {
    SCOPED_TRACE(c.name);
    device_ = std::make_shared<device::Ktr520>();
    Unlock();
    Connect(std::make_shared<hartlink::InProcessLink>(device_));
    // Confirms the name resolves to the HART command number the case expects.
    EXPECT_EQ(*E().DescribeCommand(c.name)->number, c.number);
    c.prepare(*device_, E());
    ASSERT_EQ(Send(c.name), 0) << link_->LastError();
    // A success status alone is not enough; the decoded response_code must also be 0.
    ExpectNumber(E(), "response_code", 0);
    c.check(*device_, E());
  }
}

// ------------------------------------------------------------------ the parameter map

// Element indices of one of the component's arrays.
std::vector<std::pair<int, std::string>> Elements(engine::Engine& e, const std::string& array) {
  std::vector<std::pair<int, std::string>> out;
  const auto described = e.DescribeArray(array);
  for (const auto& el : described->elements->items) {
    out.emplace_back(el->index, el->ref ? el->ref->Name() : std::string());
  }
  return out;
}

// Cross-checks the transmitter's parameter table against the component's four arrays in both
// directions. Each of the 88 read indices must exist on the device with the same name and read
// unit. It must be writable exactly when the write array lists it, with the same write unit, and
// its wire size must match the component's type.
TEST_F(Codec, DeviceParameterTableMatchesTheComponentsArrays) {
  const auto valRead = Elements(E(), "variable_array_val_read");
  const auto unitRead = Elements(E(), "variable_array_unit_read");
  const auto valWrite = Elements(E(), "variable_array_val_write");
  const auto unitWrite = Elements(E(), "variable_array_unit_write");
  ASSERT_EQ(valRead.size(), 88u);
  std::map<int, std::string> unitOfRead(unitRead.begin(), unitRead.end());
  std::map<int, std::string> valueOfWrite(valWrite.begin(), valWrite.end());
  std::map<int, std::string> unitOfWrite(unitWrite.begin(), unitWrite.end());
  engine::TypeLookup typeOf = [&](const std::string& name) {
    const auto t = E().DescribeVariable(name)->typeInfo;
    engine::FieldType f;
    f.code = *t->typeCode;
    // Wire bytes derived from the component's type: code 0 is always 4 bytes; code 8 packs four
    // characters into three bytes, so a size of 8 gives 8 / 4 * 3 = 6 bytes; any other code uses
    // the size as it stands.
    f.bytes = f.code == 0 ? 4 : f.code == 8 ? *t->size / 4 * 3 : *t->size;
    return f;
  };
  std::size_t indexed = 0;
  for (const auto& [index, name] : valRead) {
    SCOPED_TRACE(name);
    const device::Param* p = device::FindParamByIndex(index);
    ASSERT_NE(p, nullptr) << "the transmitter has no parameter " << index;
    EXPECT_EQ(p->name, name);
    EXPECT_EQ(p->readUnit, unitOfRead.at(index));
    EXPECT_EQ(p->Writable(), valueOfWrite.count(index) == 1);
    if (p->Writable()) {
      EXPECT_EQ(valueOfWrite.at(index), name);
      EXPECT_EQ(p->writeUnit, unitOfWrite.at(index));
    }
    EXPECT_EQ(p->WireSize(), typeOf(name).bytes) << "field size";
    ++indexed;
  }
  // The reverse direction: a device parameter with a non-negative index must appear among the
  // component's unit-read indices.
  for (const auto& p : device::Parameters()) {
    if (p.index >= 0) {
      EXPECT_TRUE(unitOfRead.count(p.index)) << p.name << " has an index the component lacks";
    }
  }
  EXPECT_EQ(indexed, 88u);
  // Index 144 has an entry in the unit array but no value element, so the device must not know it
  // either.
  EXPECT_EQ(device::FindParamByIndex(144), nullptr) << "144 has a unit but no value";
}

TEST_F(Codec, ReadParameterOverEveryIndexOfTheMap) {
  // The loop runs over the unit-read array, not the value array, so indices that have a unit but
  // no value, such as 144, are also sent.
  for (const auto& [index, unitName] : Elements(E(), "variable_array_unit_read")) {
    SCOPED_TRACE(index);
    const int status = SendIndexed("read_unit_parameter", "variable_array_index_read", index);
    const device::Param* p = device::FindParamByIndex(index);
    if (!p) {
      // For such an index the device answers kInvalidSelection, and that code becomes both the
      // step status and the decoded response_code.
      EXPECT_EQ(status, device::kInvalidSelection) << "index without a value";
      ExpectNumber(E(), "response_code", device::kInvalidSelection);
      continue;
    }
    ASSERT_EQ(status, 0) << link_->LastError();
    const std::string name(p->name);
    EXPECT_EQ(E().GetValue(unitName).AsDouble(), device_->Number(unitName));
    if (p->kind == device::Kind::PackedAscii) {
      EXPECT_EQ(Text(name), device_->Text(name));
    } else if (p->kind == device::Kind::Float) {
      EXPECT_EQ(E().GetValue(name).type(), Variant::Type::Float);
      // Floats are compared by bit pattern against the device's raw four bytes, so special values
      // such as NaN must also match.
      EXPECT_EQ(hart::FloatBits(E().GetValue(name).AsFloat()),
                hart::ReadUnsigned(device_->Raw(name).data(), 4));
    } else {
      EXPECT_EQ(Num(name), device_->Number(name));
    }
  }
}

// A value for each writable parameter that differs from the factory value and that the
// transmitter accepts.
Variant NewValue(const device::Param& p) {
  // Values are chosen in order. Text gets "NEW 1", then the table of fixed values, then a rule by
  // kind: a float takes the midpoint of fixed limits or 1.5, an enumeration takes its first
  // choice, and any other number takes min + 1.
  const std::string n(p.name);
  if (p.kind == device::Kind::PackedAscii) return Variant("NEW 1");
  static const std::map<std::string, double> special = {
      {"PV_Unit", 33},
      {"unit_0", 35},
      {"Unit_1", 34},
      {"Sensortype_0", 12},
      {"Sensortype_1", 131},
      {"Sensor_Connection_0", 1},
      {"Preset", 162},
      {"KeyCode_Edit", 738},
      {"Last_Diagnostic1", 0},
      {"Configuration_Changed", 0},
      {"Out_Range_Low", -50},
      {"Out_Range_High", 250},
      {"Trim_4mA", 0.1},
      {"Trim_20mA", -0.1},
      {"SV1_CalVanDusen_R0", 105},
      {"SV2_CalVanDusen_R0", 95},
      {"Loop_Test", 1},
      {"Max_Indicator_0", 1000},
      {"Min_Indicator_0", -1000},
      {"Max_Indicator_1", 999},
      {"Min_Indicator_1", -999},
      {"Bias_0", -2.5},
      {"Bias_1", 7.75},
      {"RJ_Fixed_Value_0", 20},
      {"RJ_Fixed_Value_1", -30},
      {"Drift_Alert_Value", 2.5},
      {"Display_Mode", 7},
      {"download_flag", 1},
      {"Temperature_Threshold", 150},
      {"PV_Mode", 4},
  };
  if (auto it = special.find(n); it != special.end()) {
    // The same table value becomes a float or a 32-bit integer depending on the parameter's kind,
    // so the variant type matches what the encoder expects.
    if (p.kind == device::Kind::Float) return Variant(static_cast<float>(it->second));
    return Variant(static_cast<std::int32_t>(it->second));
  }
  if (p.kind == device::Kind::Float) {
    // For example, fixed limits of 0 and 60 give 30.
    return Variant(static_cast<float>(p.limit == device::Limit::Fixed ? (p.min + p.max) / 2 : 1.5));
  }
  if (!p.choices.empty()) return Variant(static_cast<std::int32_t>(p.choices.front()));
  return Variant(static_cast<std::int32_t>(p.min + 1));
}

TEST_F(Codec, WriteParameterOverEveryWritableIndexOfTheMap) {
  const auto writable = Elements(E(), "variable_array_val_write");
  // 70 of the 88 indices are writable; the rest are read-only.
  ASSERT_EQ(writable.size(), 70u);
  for (const auto& [index, name] : writable) {
    SCOPED_TRACE(name);
    // Each parameter gets a fresh transmitter, so the static_revision count and the values start
    // from the factory state every time.
    device_ = std::make_shared<device::Ktr520>();
    Unlock();
    Connect(std::make_shared<hartlink::InProcessLink>(device_));
    const device::Param* p = device::FindParamByIndex(index);
    ASSERT_NE(p, nullptr);
    const Variant value = NewValue(*p);
    E().SetValue(name, value);
    // The write request carries these unit variables, so each is set to the device's current value
    // unless it is the parameter under test. Only that parameter changes.
    for (const char* unit : {"PV_Unit", "unit_0", "Unit_1", "nul_unit"}) {
      if (name != unit)
        E().SetValue(unit, Variant(static_cast<std::int32_t>(device_->Number(unit))));
    }
    // static_revision must rise by exactly one for a configuration parameter and stay put for any
    // other.
    const auto before = device_->Number("static_revision");
    ASSERT_EQ(SendIndexed("write_unit_parameter", "variable_array_index_write", index), 0)
        << link_->LastError();
    // Preset is not stored: the device raises Configuration_Changed and reads back 0, so the value
    // check is skipped.
    if (name == "Preset") {
      EXPECT_EQ(device_->Number("Configuration_Changed"), 1);
      EXPECT_EQ(device_->Number(name), 0);
      continue;
    }
    if (p->kind == device::Kind::PackedAscii) {
      EXPECT_EQ(device_->Text(name), value.AsString());
      EXPECT_EQ(Text(name), value.AsString());
    } else {
      EXPECT_NEAR(device_->Number(name), value.AsDouble(), 1e-4);
      // The engine value after the reply must equal what was sent, showing that decoding the
      // reply's echo keeps the value.
      EXPECT_NEAR(Num(name), value.AsDouble(), 1e-4) << "the echo leaves the value";
    }
    EXPECT_EQ(device_->Number("static_revision"), before + (p->configuration ? 1 : 0));
  }
}

TEST_F(Codec, WireFloatsKeepTheirBitPattern) {
  Unlock();
  // Index 58 selects SV1_Coeff_x2 and index 59 selects SV1_Coeff_x3; the test expects the same
  // four bytes on the device after each write.
  const float nan = hart::BitsFloat(hart::kNotANumberBits);
  E().SetValue("SV1_Coeff_x2", Variant(nan));
  ASSERT_EQ(SendIndexed("write_unit_parameter", "variable_array_index_write", 58), 0)
      << link_->LastError();
  EXPECT_EQ(device_->Raw("SV1_Coeff_x2"), (Bytes{0x7F, 0xA0, 0x00, 0x00}));
  // Overwritten with 1.0 first, so the following read must replace it with the NaN bits rather
  // than leave a stale value.
  E().SetValue("SV1_Coeff_x2", Variant(1.0f));
  ASSERT_EQ(SendIndexed("read_unit_parameter", "variable_array_index_read", 58), 0);
  EXPECT_EQ(hart::FloatBits(E().GetValue("SV1_Coeff_x2").AsFloat()), hart::kNotANumberBits);
  // kept in a data set file and loaded again, it goes back on the wire as it came
  const std::string file = ::testing::TempDir() + "/codec_nan_dataset.json";
  engine::SaveDataSet(E(), file);
  engine::LoadDataSet(E(), file);
  std::remove(file.c_str());
  // The device is reset to 1.0, so the four bytes checked next can only have come from the value
  // loaded from the file.
  device_->SetNumber("SV1_Coeff_x2", 1.0);
  ASSERT_EQ(SendIndexed("write_unit_parameter", "variable_array_index_write", 58), 0)
      << link_->LastError();
  EXPECT_EQ(device_->Raw("SV1_Coeff_x2"), (Bytes{0x7F, 0xA0, 0x00, 0x00}));
  // a NaN that is not a single-precision value goes out as the HART pattern
  E().SetValue("SV1_Coeff_x3", Variant(std::nan("")));
  ASSERT_EQ(SendIndexed("write_unit_parameter", "variable_array_index_write", 59), 0);
  EXPECT_EQ(device_->Raw("SV1_Coeff_x3"), (Bytes{0x7F, 0xA0, 0x00, 0x00}));
}

// Loads the device's factory values into the engine as an upload would. Each writable enumeration
// the component offers items for must include the device's current value, and both output range
// limits must fall within the component's min and max.
TEST_F(Codec, FactoryConfigurationFitsTheComponentsRules) {
  // the transmitter's configuration as the data set of an upload
  for (const auto& p : device::Parameters()) {
    if (p.kind == device::Kind::Float) {
      E().SetValue(std::string(p.name), Variant(static_cast<float>(device_->Number(p.name))));
    } else if (p.kind == device::Kind::Unsigned || p.kind == device::Kind::Enumerated) {
      E().SetValue(std::string(p.name),
                   Variant(static_cast<std::int32_t>(device_->Number(p.name))));
    }
  }
  // Both engine variables are set to zero before the type descriptions are read, so the
  // enumeration items and limits reflect that state.
  E().SetValue("__QZV__OnlineMode", Variant(std::int32_t{0}));
  E().SetValue("__QZVsingleStorage_write_protect_offline", Variant(std::int32_t{0}));
  for (const auto& p : device::Parameters()) {
    if (p.kind != device::Kind::Enumerated || !p.Writable()) continue;
    const auto type = E().DescribeVariable(std::string(p.name))->typeInfo;
    if (type->enumItems.empty()) continue;  // fixed by another setting in this mode
    bool offered = false;
    for (const auto& item : type->enumItems) offered |= item->value == device_->Number(p.name);
    EXPECT_TRUE(offered) << p.name << " = " << device_->Number(p.name) << " is not offered";
  }
  for (const char* range : {"Out_Range_Low", "Out_Range_High"}) {
    const auto type = E().DescribeVariable(range)->typeInfo;
    ASSERT_TRUE(type->Min() && type->Max());
    EXPECT_GE(device_->Number(range), type->Min()->AsDouble()) << range;
    EXPECT_LE(device_->Number(range), type->Max()->AsDouble()) << range;
  }
}

// ------------------------------------------------------------------ failures

TEST_F(Codec, BrokenRepliesFailTheStepAndWriteNothing) {
  struct Case {
    const char* what;
    FaultyLink::Fault fault;
  };
  // Cuts the reply body to keepBody bytes and rebuilds the frame, so the checksum stays valid and
  // only the length is wrong; keeping 2 leaves the two status bytes.
  auto rebuilt = [](Bytes reply, std::size_t keepBody) {
    auto f = hart::ParseFrame(reply);
    f->body.resize(keepBody);
    return hart::BuildFrame(*f);
  };
  const Case cases[] = {
      {"corrupted checksum",
       [](Bytes b) {
         // The checksum is the last byte, so flipping one bit makes it disagree with the rest.
         b.back() ^= 0x01;
         return b;
       }},
      {"corrupted data byte",
       [](Bytes b) {
         b[10] ^= 0x40;
         return b;
       }},
      {"truncated frame", [](Bytes b) { return Bytes(b.begin(), b.begin() + 12); }},
      {"short reply, checksum right", [&](Bytes b) { return rebuilt(b, 10); }},
      {"status bytes only", [&](Bytes b) { return rebuilt(b, 2); }},
      {"no status bytes", [&](Bytes b) { return rebuilt(b, 0); }},
      {"empty reply", [](Bytes) { return Bytes{}; }},
      {"request echoed back",
       [](Bytes b) {
         b[0] = 0x82;
         // The checksum is an XOR over the frame, so changing a byte from 0x86 to 0x82 is matched
         // by XORing the checksum with 0x86 ^ 0x82, keeping it valid.
         b.back() ^= 0x86 ^ 0x82;
         return b;
       }},
      {"reply to another command",
       [](Bytes b) {
         // Byte 6 held the command, 13; it becomes 12 and the checksum is corrected the same way,
         // so only the command number is wrong.
         b[6] = 12;
         b.back() ^= 13 ^ 12;
         return b;
       }},
      {"reply from another device",
       [](Bytes b) {
         b[5] ^= 0x01;
         // The same one-bit flip in a byte and in the checksum keeps the frame valid but changes
         // the address it came from.
         b.back() ^= 0x01;
         return b;
       }},
      {"dropped connection",
       [](Bytes) -> Bytes { throw hartlink::LinkError("connection closed by the peer"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    device_ = std::make_shared<device::Ktr520>();
    device_->SetText("tag", "FROM DEV");
    Connect(std::make_shared<FaultyLink>(std::make_shared<hartlink::InProcessLink>(device_),
                                         c.fault, 13));
    E().SetValue("tag", Variant("IN DATA"));
    E().SetValue("descriptor", Variant("UNTOUCHED"));
    E().SetValue("date", Variant(host::Date{1, 2, 99}));
    const int status = Send("read_tag_descriptor_date");
    EXPECT_EQ(status, HartDeviceLink::kCommunicationError);
    EXPECT_NE(link_->LastError().find("command 13"), std::string::npos) << link_->LastError();
    EXPECT_EQ(Text("tag"), "IN DATA");
    EXPECT_EQ(Text("descriptor"), "UNTOUCHED");
    EXPECT_EQ(E().GetValue("date"), Variant(host::Date{1, 2, 99}));
  }
}

TEST_F(Codec, RandomRepliesNeverCrashOrWrite) {
  // A fixed seed makes the 2000 faults the same on every run.
  std::mt19937 random(520);
  auto sound = std::make_shared<hartlink::InProcessLink>(device_);
  Connect(sound);
  // Runs one clean exchange over the sound link first, so the device is known to answer before
  // faults are added.
  ASSERT_EQ(Send("read_unique_identifier"), 0);
  int failures = 0;
  for (int i = 0; i < 2000; ++i) {
    // Captures the generator by reference, so each call continues the same sequence. Mode 0 sends
    // random bytes of length 0 to 39; mode 1 flips one to three bytes and leaves the checksum
    // wrong; mode 2 flips bytes and then recomputes the checksum.
    auto fault = [&](Bytes b) {
      const int mode = static_cast<int>(random() % 3);
      if (mode == 0) {
        b.resize(random() % 40);
        for (auto& x : b) x = static_cast<std::uint8_t>(random());
      } else {
        const int flips = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < flips; ++k) {
          b[random() % b.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
        }
        if (mode == 2) b.back() = hart::Checksum(b.data(), b.size() - 1);  // checksum right
      }
      return b;
    };
    // A new link is built each round, and with no command given every reply it receives is
    // faulted.
    HartDeviceLink link(E(), std::make_shared<FaultyLink>(sound, fault));
    E().SetValue("tag", Variant("KEEP"));
    DataSet values(E());
    const int status = link.Transact(*E().DescribeCommand("read_tag_descriptor_date"), values);
    if (status != 0) {
      ++failures;
      EXPECT_EQ(Text("tag"), "KEEP");
    }
  }
  // More than half the rounds must fail, so the faults are not mostly harmless.
  EXPECT_GT(failures, 1000) << "the faults hit";
}

// Two refusals are checked: a locked transmitter answers the write with kWriteProtected, and once
// unlocked, an out-of-range damping is answered with kTooLarge. In both, the engine keeps the
// value it sent, while the device status byte is still taken from the error reply.
TEST_F(Codec, ErrorResponseCodesFailTheStepAndKeepTheData) {
  // locked transmitter: the write is refused
  E().SetValue("Out_Damping", Variant(9.0f));
  EXPECT_EQ(SendIndexed("write_unit_parameter", "variable_array_index_write", 23),
            device::kWriteProtected);
  ExpectNumber(E(), "response_code", device::kWriteProtected);
  EXPECT_NE(link_->LastError().find("In write protect mode"), std::string::npos)
      << link_->LastError();
  EXPECT_EQ(Num("Out_Damping"), 9.0) << "an error reply writes nothing";
  // The device's damping stays at 0, so the refusal also left the device untouched.
  EXPECT_EQ(device_->Number("Out_Damping"), 0);
  ASSERT_TRUE(E().GetValue("device_status").IsNumeric());
  EXPECT_TRUE(static_cast<int>(Num("device_status")) & device::kConfigurationChanged)
      << "device status stored from the error reply too";

  // out of range
  Unlock();
  E().SetValue("Out_Damping", Variant(75.0f));
  EXPECT_EQ(SendIndexed("write_unit_parameter", "variable_array_index_write", 23),
            device::kTooLarge);
  EXPECT_EQ(Num("Out_Damping"), 75.0);
}

TEST_F(Codec, TheCommandsListDecidesWhetherAReplyCarriesData) {
  // the transmitter's reply with another response code put in
  auto recode = [](std::uint8_t code) {
    // Replaces the first body byte, the response code, and rebuilds the frame so the checksum
    // matches.
    return [code](Bytes b) {
      auto f = hart::ParseFrame(b);
      f->body[0] = code;
      return hart::BuildFrame(*f);
    };
  };
  struct Case {
    const char* what;
    const char* command;
    int number;
    std::uint8_t code;
    int status;
    bool decoded;
  };
  // A code the command list marks as a warning for that command gives status 0 and decoded data. A
  // code listed as an error, one not listed for the command, or an unknown code is returned as the
  // status, and the data is not decoded.
  const Case cases[] = {
      {"warning 8 listed for command 1", "read_pv", 1, 8, 0, true},
      {"8 is not listed for command 13", "read_tag_descriptor_date", 13, 8, 8, false},
      {"error 6 listed for command 13", "read_tag_descriptor_date", 13, 6, 6, false},
      {"unknown code 99", "read_pv", 1, 99, 99, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Connect(std::make_shared<FaultyLink>(std::make_shared<hartlink::InProcessLink>(device_),
                                         recode(c.code), c.number));
    E().SetValue("tag", Variant("MINE"));
    // Sentinels: a decoded reply overwrites the tag for command 13 or the PV value for command 1.
    E().SetValue("loc_pv_value", Variant(-1.0f));
    EXPECT_EQ(Send(c.command), c.status);
    ExpectNumber(E(), "response_code", c.code);
    const bool decoded = c.number == 1 ? Num("loc_pv_value") != -1.0 : Text("tag") != "MINE";
    EXPECT_EQ(decoded, c.decoded);
  }
}

// Every case must fail before anything is sent, with kRequestError and an error text naming the
// bad variable. The valid values are restored first in each case, so only the one variable under
// test is bad; for example, 16777216 is one past the three-byte maximum 16777215, and 300 does not
// fit in one byte.
TEST_F(Codec, RequestsThatCannotBeEncodedAreNotSent) {
  Unlock();
  const auto before = device_->Number("static_revision");
  struct Case {
    const char* what;
    const char* variable;
    Variant value;
    const char* command;
  };
  const Case cases[] = {
      {"character packed ASCII lacks", "message", Variant("tilde ~"), "write_message"},
      {"text too long", "tag", Variant("MUCH TOO LONG"), "write_tag_descriptor_date"},
      {"number for a text", "message", Variant(std::int32_t{5}), "write_message"},
      {"text for a number", "response_preambles", Variant("five"),
       "write_number_of_response_preambles"},
      {"too large for one byte", "response_preambles", Variant(std::int32_t{300}),
       "write_number_of_response_preambles"},
      {"fraction for an integer", "polling_address", Variant(2.5), "write_polling_address"},
      {"negative for an unsigned byte", "polling_address", Variant(std::int32_t{-1}),
       "write_polling_address"},
      {"too large for three bytes", "final_assembly_number", Variant(16777216.0),
       "write_final_assembly_number"},
      {"number for a date", "date", Variant(std::int32_t{3}), "write_tag_descriptor_date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    E().SetValue("tag", Variant("OK"));
    E().SetValue("descriptor", Variant("OK"));
    E().SetValue("date", Variant(host::Date{1, 1, 100}));
    E().SetValue(c.variable, c.value);
    EXPECT_EQ(Send(c.command), HartDeviceLink::kRequestError);
    EXPECT_NE(link_->LastError().find(c.variable), std::string::npos) << link_->LastError();
  }
  // An unchanged static_revision shows that none of the writes reached the transmitter.
  EXPECT_EQ(device_->Number("static_revision"), before) << "nothing reached the transmitter";
  // the read-only indices have no value item to send
  EXPECT_EQ(SendIndexed("write_unit_parameter", "variable_array_index_write", 0),
            HartDeviceLink::kRequestError);
}

TEST_F(Codec, SilentTransmitterIsACommunicationError) {
  // The link polls address 0 unless told otherwise, so a device at address 5 never answers command
  // 0.
  device_->SetNumber("polling_address", 5);  // command 0 at address 0 finds nobody
  EXPECT_EQ(Send("read_unique_identifier"), HartDeviceLink::kCommunicationError);
  EXPECT_NE(link_->LastError().find("no reply"), std::string::npos) << link_->LastError();
  // Later commands fail too, because the link could not identify the device first.
  EXPECT_EQ(Send("read_tag_descriptor_date"), HartDeviceLink::kCommunicationError);
  EXPECT_NE(link_->LastError().find("identification failed"), std::string::npos);
  // with the right polling address it finds it again
  link_ = std::make_unique<HartDeviceLink>(E(), std::make_shared<hartlink::InProcessLink>(device_),
                                           engine::HartLinkOptions{.pollingAddress = 5});
  EXPECT_EQ(Send("read_tag_descriptor_date"), 0) << link_->LastError();
  EXPECT_EQ(Text("tag"), "KTR520");
}

// The same exchange runs over a HART-IP client and server on loopback. Once the server is
// destroyed, the next command must fail within the 500 ms reply timeout with kCommunicationError,
// and the engine's tag must keep its earlier value.
TEST_F(Codec, OverHartIpAndThroughADroppedConnection) {
  auto server = std::make_unique<hartlink::HartIpServer>(device_);
  hartlink::HartIpClientOptions o;
  o.replyTimeout = std::chrono::milliseconds(500);
  Connect(std::make_shared<hartlink::HartIpClient>("127.0.0.1", server->Port(), o));
  ASSERT_EQ(Send("read_tag_descriptor_date"), 0) << link_->LastError();
  EXPECT_EQ(Text("tag"), "KTR520");
  E().SetValue("tag", Variant("BEFORE"));
  server.reset();
  EXPECT_EQ(Send("read_tag_descriptor_date"), HartDeviceLink::kCommunicationError);
  EXPECT_EQ(Text("tag"), "BEFORE");
}

}  // namespace
