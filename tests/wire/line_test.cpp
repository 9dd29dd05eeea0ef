// Several simulated transmitters on one line: each answers at its own polling address and long
// address, all but the one at address 0 hold their loop current, and two answers at once are
// lost as they are on a real line.
#include "device/line.h"

#include <gtest/gtest.h>

#include "wire_helpers.h"

namespace {

using namespace wiretest;
using device::Ktr520;
using device::SharedLine;

SharedLine Line(const std::vector<std::shared_ptr<Ktr520>>& transmitters) {
  return SharedLine({transmitters.begin(), transmitters.end()});
}

TEST(SharedLine, EachTransmitterAnswersAtItsOwnAddresses) {
  auto transmitters = device::LineOfTransmitters(3);
  ASSERT_EQ(transmitters.size(), 3u);
  SharedLine line = Line(transmitters);
  const char* tags[] = {"KTR520", "KTR-01", "KTR-02"};
  for (std::uint8_t address = 0; address < 3; ++address) {
    SCOPED_TRACE(static_cast<int>(address));
    const Answer id = Ask(line, 0, {}, hart::ShortAddress(address));
    ASSERT_TRUE(id.answered);
    ASSERT_EQ(id.data.size(), 12u);
    const std::uint32_t deviceId = hart::ReadUnsigned(id.data.data() + 9, 3);
    EXPECT_EQ(deviceId, address + 1u);
    const Bytes longAddress = hart::LongAddress(17, 202, deviceId);
    const Answer names = Ask(line, 13, {}, longAddress);
    ASSERT_TRUE(names.answered);
    EXPECT_EQ(hart::TrimBlanks(hart::UnpackAscii(names.data.data(), 6)), tags[address]);
    // command 2: the loop current, and whether it is fixed
    const Answer current = Ask(line, 2, {}, longAddress);
    ASSERT_TRUE(current.answered);
    const float mA = hart::BitsFloat(hart::ReadUnsigned(current.data.data(), 4));
    if (address == 0) {
      EXPECT_FALSE(current.status & device::kLoopCurrentFixed);
      EXPECT_GT(mA, 4.5f) << "the live current of 22 % of the range";
    } else {
      EXPECT_TRUE(current.status & device::kLoopCurrentFixed);
      EXPECT_EQ(mA, 4.0f);
    }
  }
  EXPECT_FALSE(Ask(line, 0, {}, hart::ShortAddress(3)).answered) << "nobody at address 3";
  // command 11 finds one of them by its tag on the broadcast address
  const Answer byTag = Ask(line, 11, hart::PackAscii("KTR-02", 8), hart::LongAddress(0, 0, 0));
  ASSERT_TRUE(byTag.answered);
  EXPECT_EQ(hart::ReadUnsigned(byTag.data.data() + 9, 3), 3u);
}

TEST(SharedLine, TwoAnswersAtOnceAreLost) {
  auto transmitters = device::LineOfTransmitters(2);
  transmitters[1]->SetNumber("polling_address", 0);  // a second transmitter at address 0
  SharedLine line = Line(transmitters);
  EXPECT_FALSE(Ask(line, 0, {}, hart::ShortAddress(0)).answered);
  EXPECT_TRUE(Ask(line, 13, {}, hart::LongAddress(17, 202, 2)).answered) << "its long address";
}

TEST(SharedLine, HoldsOneToSixteenTransmitters) {
  EXPECT_THROW(device::LineOfTransmitters(0), device::DeviceError);
  EXPECT_THROW(device::LineOfTransmitters(17), device::DeviceError);
  const auto full = device::LineOfTransmitters(16);
  EXPECT_EQ(full.back()->Number("polling_address"), 15);
  EXPECT_EQ(full.back()->Text("tag"), "KTR-15");
  EXPECT_EQ(full.back()->Text("Serial_No"), "KTR520000016");
}

}  // namespace
