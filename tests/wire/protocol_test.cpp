// The simulated transmitter and the HART-IP server as the public protocol has them, byte for
// byte: the fixed loop current of a multidrop transmitter, HART's not-a-number, command 15's
// length, silence on the broadcast address, "more status available" and command 48, and the
// answers to HART-IP messages that break the rules of a session.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device/ktr520.h"
#include "hart_ip_helpers.h"
#include "link/hart_ip.h"
#include "wire_helpers.h"

namespace {

using namespace hiptest;
using device::Ktr520;
using wiretest::Cat;

// "86 91 CA" as bytes.
Bytes Hex(const std::string& text) {
  Bytes out;
  std::istringstream in(text);
  std::string token;
  while (in >> token) out.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
  return out;
}

std::string ToHex(const Bytes& bytes) {
  std::string out;
  char b[4];
  for (const auto x : bytes) {
    std::snprintf(b, sizeof b, "%s%02X", out.empty() ? "" : " ", x);
    out += b;
  }
  return out;
}

// A long frame to the factory transmitter.
Bytes Request(std::uint8_t command, const Bytes& data = {},
              const Bytes& address = wiretest::FactoryAddress()) {
  hart::Frame f;
  f.delimiter = 0x82;
  f.address = address;
  f.command = command;
  f.body = data;
  return hart::BuildFrame(f);
}

// A HART-IP message of any type.
Bytes Typed(std::uint8_t type, std::uint8_t id, std::uint16_t seq, const Bytes& body = {}) {
  hartlink::HartIpHeader h;
  h.type = type;
  h.id = id;
  h.sequence = seq;
  return hartlink::EncodeHartIp(h, body);
}

enum class Via {
  Frame,  // straight to the transmitter; the answer without its checksum (checked apart)
  Tcp,    // to a HART-IP server on a fresh connection; the whole answer message
  Udp,    // the same from a fresh UDP socket
};

struct Mend {
  const char* what;
  Via via;
  std::function<void(Ktr520&)> prepare;
  std::vector<Bytes> before;  // HART-IP: sent first, each answer read and dropped
  Bytes request;
  std::string answer;   // hex; empty when nothing may come back
  bool closed = false;  // HART-IP: the server ends the connection (the UDP session) after it
};

void Multidrop(Ktr520& d) { d.SetNumber("polling_address", 3); }
void SensorTwoNotANumber(Ktr520& d) { d.SetProcessTemperature(1, std::nan("")); }

const Mend kMends[] = {
    // The factory transmitter measures 22.0 degC on sensor 2, its PV (22 % of 0..100 degC);
    // its status is configuration changed and cold start (0x60).
    {"multidrop: command 2 reports 4.000 mA, loop current fixed",
     Via::Frame,
     Multidrop,
     {},
     Request(2),
     "86 91 CA 00 00 01 02 0A 00 68 40 80 00 00 41 B0 00 00"},
    {"multidrop: command 3 reports 4.000 mA, loop current fixed",
     Via::Frame,
     Multidrop,
     {},
     Request(3),
     "86 91 CA 00 00 01 03 1A 00 68 40 80 00 00 20 41 B0 00 00 20 41 B8 00 00 20 41 AC 00 00 "
     "20 41 B0 00 00"},
    {"not a number in command 2 is 7FA00000",
     Via::Frame,
     SensorTwoNotANumber,
     {},
     Request(2),
     "86 91 CA 00 00 01 02 0A 00 60 7F A0 00 00 7F A0 00 00"},
    {"not a number in command 3 is 7FA00000",
     Via::Frame,
     SensorTwoNotANumber,
     {},
     Request(3),
     "86 91 CA 00 00 01 03 1A 00 60 7F A0 00 00 20 7F A0 00 00 20 41 B8 00 00 20 41 AC 00 00 "
     "20 7F A0 00 00"},
    {"command 15 has the 17 data bytes of universal revision 5",
     Via::Frame,
     nullptr,
     {},
     Request(15),
     "86 91 CA 00 00 01 0F 13 00 60 00 00 20 42 C8 00 00 00 00 00 00 00 00 00 00 01 11"},
    {"command 11 without a tag on the broadcast address: silence",
     Via::Frame,
     nullptr,
     {},
     Request(11, {}, hart::LongAddress(0, 0, 0)),
     ""},
    {"command 11 with 7 bytes on the broadcast address: silence",
     Via::Frame,
     nullptr,
     {},
     Request(11, Cat(hart::PackAscii("KTR520", 8), {0}), hart::LongAddress(0, 0, 0)),
     ""},
    {"command 11 with 3 bytes on the broadcast address: silence",
     Via::Frame,
     nullptr,
     {},
     Request(11, {1, 2, 3}, hart::LongAddress(0, 0, 0)),
     ""},
    {"no diagnostic: command 48 all clear, no more status",
     Via::Frame,
     nullptr,
     {},
     Request(48),
     "86 91 CA 00 00 01 30 0B 00 60 00 00 00 00 00 00 00 00 00"},
    // 0x3200: diagnostic 50, sensor 1 broken, a failure (NE107 "F", channel 1); the output
    // goes to its 22 mA alarm current and saturates.
    {"diagnostic: command 48 carries it, more status available",
     Via::Frame,
     [](Ktr520& d) { d.SetDiagnostic(0x3200); },
     {},
     Request(48),
     "86 91 CA 00 00 01 30 0B 00 F4 01 01 32 00 00 00 00 01 00"},
    {"multidrop: command 48 says the output is fixed, nothing more",
     Via::Frame,
     Multidrop,
     {},
     Request(48),
     "86 91 CA 00 00 01 30 0B 00 68 00 00 00 00 00 00 00 00 01"},

    {"PDU before the initiate: NAK access restricted",
     Via::Tcp,
     nullptr,
     {},
     Message(hartlink::kHipPdu, 5, CommandZero()),
     "01 0F 03 10 00 05 00 08",
     true},
    {"keep-alive before the initiate: NAK access restricted",
     Via::Tcp,
     nullptr,
     {},
     Message(hartlink::kHipKeepAlive, 6, {}),
     "01 0F 02 10 00 06 00 08",
     true},
    {"response type from a client: NAK invalid selection",
     Via::Tcp,
     nullptr,
     {Initiate(1, 30000)},
     Typed(hartlink::kHipResponse, hartlink::kHipPdu, 7, CommandZero()),
     "01 0F 03 02 00 07 00 08",
     true},
    {"NAK type from a client: NAK invalid selection",
     Via::Tcp,
     nullptr,
     {Initiate(1, 30000)},
     Typed(hartlink::kHipNak, hartlink::kHipKeepAlive, 8),
     "01 0F 02 02 00 08 00 08",
     true},
    {"byte count below the header: NAK too few data bytes",
     Via::Tcp,
     nullptr,
     {Initiate(1, 30000)},
     Hex("01 00 03 00 00 09 00 04"),
     "01 0F 03 05 00 09 00 08",
     true},
    {"byte count past any message: NAK too large",
     Via::Tcp,
     nullptr,
     {Initiate(1, 30000)},
     Hex("01 00 03 00 00 0A EA 60"),
     "01 0F 03 03 00 0A 00 08",
     true},
    {"PDU of version 2: NAK version not supported",
     Via::Tcp,
     nullptr,
     {Initiate(1, 30000)},
     Message(hartlink::kHipPdu, 11, CommandZero(), 2),
     "01 0F 03 0E 00 0B 00 08",
     true},
    {"inactivity timer below the bounds: granted the nearest with status 8",
     Via::Tcp,
     nullptr,
     {},
     Initiate(12, 50),
     "01 01 00 08 00 0C 00 0D 01 00 00 27 10"},
    {"inactivity timer above the bounds: granted the nearest with status 8",
     Via::Tcp,
     nullptr,
     {},
     Initiate(13, 0xFFFFFFFF),
     "01 01 00 08 00 0D 00 0D 01 00 09 27 C0"},
    {"second initiate: session already established (16)",
     Via::Tcp,
     nullptr,
     {Initiate(1, 30000)},
     Initiate(14, 30000),
     "01 01 00 10 00 0E 00 08"},

    {"UDP: PDU before the initiate: NAK access restricted",
     Via::Udp,
     nullptr,
     {},
     Message(hartlink::kHipPdu, 5, CommandZero()),
     "01 0F 03 10 00 05 00 08",
     true},
    {"UDP: datagram shorter than its byte count: NAK too few data bytes",
     Via::Udp,
     nullptr,
     {Initiate(1, 30000)},
     Hex("01 00 02 00 00 09 00 0C"),
     "01 0F 02 05 00 09 00 08",
     true},
    {"UDP: datagram longer than its byte count: NAK too large",
     Via::Udp,
     nullptr,
     {Initiate(1, 30000)},
     Hex("01 00 02 00 00 0A 00 08 FF"),
     "01 0F 02 03 00 0A 00 08",
     true},
    {"UDP: response type from a client: NAK invalid selection",
     Via::Udp,
     nullptr,
     {Initiate(1, 30000)},
     Typed(hartlink::kHipResponse, hartlink::kHipKeepAlive, 7),
     "01 0F 02 02 00 07 00 08",
     true},
    {"UDP: inactivity timer below the bounds: granted the nearest with status 8",
     Via::Udp,
     nullptr,
     {},
     Initiate(12, 50),
     "01 01 00 08 00 0C 00 0D 01 00 00 27 10"},
    {"UDP: second initiate: session already established (16)",
     Via::Udp,
     nullptr,
     {Initiate(1, 30000)},
     Initiate(14, 30000),
     "01 01 00 10 00 0E 00 08"},
};

void CheckFrame(const Mend& m) {
  Ktr520 d;
  if (m.prepare) m.prepare(d);
  const Bytes reply = d.Handle(m.request);
  if (m.answer.empty()) {
    EXPECT_EQ(ToHex(reply), "") << "the transmitter must stay silent";
    return;
  }
  std::string error;
  EXPECT_TRUE(hart::ParseFrame(reply, &error)) << error;
  ASSERT_FALSE(reply.empty());
  EXPECT_EQ(ToHex(Bytes(reply.begin(), reply.end() - 1)), ToHex(Hex(m.answer)));
}

std::unique_ptr<hartlink::HartIpServer> Server(const Mend& m) {
  auto d = std::make_shared<Ktr520>();
  if (m.prepare) m.prepare(*d);
  hartlink::HartIpServerOptions o;
  o.minInactivityTimer = 10s;  // a granted session outlives any wait of a busy machine
  return std::make_unique<hartlink::HartIpServer>(d, o);
}

void CheckUdp(const Mend& m) {
  const auto server = Server(m);
  RawUdp s(server->Port());
  ASSERT_TRUE(s.connected());
  for (const auto& message : m.before) {
    s.Send(message);
    ASSERT_GE(s.Receive(5s).size(), 8u) << "an answer to what goes first";
  }
  s.Send(m.request);
  EXPECT_EQ(ToHex(s.Receive(5s)), ToHex(Hex(m.answer)));
  // Whether the session stands: a keep-alive is answered, or refused for want of a session.
  s.Send(Message(hartlink::kHipKeepAlive, 99, {}));
  EXPECT_EQ(ToHex(s.Receive(5s)), m.closed ? "01 0F 02 10 00 63 00 08" : "01 01 02 00 00 63 00 08");
}

void CheckHartIp(const Mend& m) {
  const auto server = Server(m);
  RawSocket s(server->Port());
  ASSERT_TRUE(s.connected());
  for (const auto& message : m.before) {
    s.Send(message);
    ASSERT_GE(s.Receive(5s).size(), 8u) << "an answer to what goes first";
  }
  s.Send(m.request);
  EXPECT_EQ(ToHex(s.Receive(5s, nullptr, Hex(m.answer).size())), ToHex(Hex(m.answer)));
  if (m.closed) {
    EXPECT_TRUE(s.ClosedWithin(5s)) << "the server ends the connection";
    return;
  }
  s.Send(Message(hartlink::kHipKeepAlive, 99, {}));
  EXPECT_EQ(ToHex(s.Receive(5s)), "01 01 02 00 00 63 00 08") << "the session goes on";
}

TEST(ProtocolMends, EachAnswerByteForByte) {
  for (const auto& m : kMends) {
    SCOPED_TRACE(m.what);
    switch (m.via) {
      case Via::Frame:
        CheckFrame(m);
        break;
      case Via::Tcp:
        CheckHartIp(m);
        break;
      case Via::Udp:
        CheckUdp(m);
        break;
    }
  }
}

}  // namespace
