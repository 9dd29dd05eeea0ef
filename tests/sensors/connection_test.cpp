// The connections sensor 1 may use: 4-wire only unless a resistance sensor 2 is measured too.
#include "sensors/sensor_fixture.h"

namespace sensortest {
namespace {

struct ConnectionCase {
  double sensortype1;  // compared as a number: fractions and huge values are in no group
  std::int32_t functionMode;
  bool fourWire;
};

class Connection0 : public SensorTest, public ::testing::WithParamInterface<ConnectionCase> {};

TEST_P(Connection0, FourWireUnlessDualInputWithResistanceSensor2) {
  const auto& c = GetParam();
  Set({{"Sensortype_1", Variant(c.sensortype1)}, {"Function_Mode", I(c.functionMode)}});
  const std::vector<std::int32_t> expected =
      c.fourWire ? std::vector<std::int32_t>{0, 1, 2} : std::vector<std::int32_t>{0, 1};
  EXPECT_EQ(Items("Sensor_Connection_0"), expected);
  // The function mode is consulted only for a resistance sensor 2.
  if (c.functionMode == 1) {
    EXPECT_EQ(Reads("Sensor_Connection_0", "Function_Mode"), !c.fourWire);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Connection0,
    ::testing::Values(
        // resistance sensor 2 with dual input: no 4-wire
        ConnectionCase{240, 1, false}, ConnectionCase{3, 1, false}, ConnectionCase{1, 1, false},
        ConnectionCase{2, 1, false}, ConnectionCase{12, 1, false}, ConnectionCase{81, 1, false},
        ConnectionCase{50, 1, false}, ConnectionCase{241, 1, false}, ConnectionCase{244, 1, false},
        // the same types with single input
        ConnectionCase{240, 0, true}, ConnectionCase{12, 0, true},
        // not resistance types (range ends and the others)
        ConnectionCase{137, 1, true}, ConnectionCase{129, 1, true}, ConnectionCase{11, 1, true},
        ConnectionCase{82, 1, true}, ConnectionCase{245, 1, true}, ConnectionCase{239, 1, true},
        ConnectionCase{272, 1, true}, ConnectionCase{0, 1, true},
        // values that are no type code at all select the last branch, not an error
        ConnectionCase{81.5, 1, true}, ConnectionCase{11.5, 1, true},
        ConnectionCase{1e300, 1, true}, ConnectionCase{-12, 1, true}));

TEST_F(SensorTest, ConnectionTextsAndTheFixedListOfSensor2) {
  Set({{"Sensortype_1", I(137)}});
  auto s1 = Describe("Sensor_Connection_0");
  ASSERT_EQ(s1->typeInfo->enumItems.size(), 3u);
  EXPECT_EQ(s1->typeInfo->enumItems[0]->description, "2 wire|de|2-Leiter");
  EXPECT_EQ(s1->typeInfo->enumItems[1]->description, "3 wire|de|3-Leiter");
  EXPECT_EQ(s1->typeInfo->enumItems[2]->description, "4 wire|de|4-Leiter");
  EXPECT_EQ(s1->typeInfo->defaultValue, 2);

  // Sensor 2 never offers 4-wire, whatever the configuration.
  for (auto [type, mode] : {std::pair{137, 0}, std::pair{12, 1}, std::pair{0, 0}}) {
    Set({{"Sensortype_1", I(type)}, {"Function_Mode", I(mode)}});
    EXPECT_EQ(Items("Sensor_Connection_1"), (std::vector<std::int32_t>{0, 1}));
  }
  EXPECT_EQ(Describe("Sensor_Connection_1")->typeInfo->defaultValue, 1);
}

}  // namespace
}  // namespace sensortest
