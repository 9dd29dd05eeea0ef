// The master on a serial line, through a pseudo-terminal pair: what it takes as the answer
// among what the line carries, its retries on silence and on garbled answers, the preambles
// it learns, its options; and the simulated transmitter behind a pseudo-terminal.
#include "link/serial_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "device/ktr520.h"
#include "hart/wire.h"
#include "link/pty_line.h"

namespace {

using hart::Bytes;
using hartlink::Heard;

// n preamble bytes, each 0xFF.
Bytes Preambles(std::size_t n) { return Bytes(n, 0xFF); }

// Joins the parts in the order given, with nothing in between.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Delimiter 0x82 for a five-byte address and 0x02 otherwise. The frame has no body, and the
// default address is LongAddress(17, 202, 1).
hart::Frame Request(std::uint8_t command, Bytes address = hart::LongAddress(17, 202, 1)) {
  hart::Frame f;
  f.delimiter = static_cast<std::uint8_t>(address.size() == 5 ? 0x82 : 0x02);
  f.address = std::move(address);
  f.command = command;
  return f;
}

// The answer a device gives to `request`, with the master bit it was asked with.
Bytes AnswerTo(const hart::Frame& request, Bytes data = {1, 2, 3}, std::uint8_t code = 0) {
  // Copying the request keeps its address and command; the master bit sent in the request is
  // therefore echoed back.
  hart::Frame f = request;
  // Only the 0x80 bit of the request's delimiter is kept, then kAck is added.
  f.delimiter = static_cast<std::uint8_t>((request.delimiter & 0x80) | hart::kAck);
  // The body starts with the code and a second status byte of 0, so the default answer body is {0,
  // 0, 1, 2, 3}.
  f.body = {code, 0};
  f.body.insert(f.body.end(), data.begin(), data.end());
  return hart::BuildFrame(f);
}

Bytes WithAddress(Bytes frame, std::size_t at, std::uint8_t value) {
  // Address byte `at` sits right after the delimiter byte, which assumes the frame starts at its
  // delimiter with no preambles.
  frame[1 + at] = value;
  // The checksum is recomputed over everything but its own byte, so the frame stays valid and
  // differs only in that address byte.
  frame.back() = hart::Checksum(frame.data(), frame.size() - 1);
  return frame;
}

Bytes Garbled(Bytes frame) {
  // Flipping bits 0x21 always changes the checksum byte, so the frame is bound to fail the
  // checksum check.
  frame.back() ^= 0x21;
  return frame;
}

// Wraps bytes as the receiver would hand them to Judge: five preambles, and "checksum mismatch" as
// the reason when the frame is garbled.
hart::ReceivedFrame Heard_(Bytes bytes, bool garbled = false) {
  hart::ReceivedFrame f;
  f.kind = garbled ? hart::ReceivedFrame::Kind::kGarbled : hart::ReceivedFrame::Kind::kFrame;
  f.bytes = std::move(bytes);
  f.preambles = 5;
  f.why = garbled ? "checksum mismatch" : "";
  return f;
}

TEST(SerialMaster, TakesOnlyItsOwnAnswer) {
  const hart::Frame request = Request(1);
  const Bytes answer = AnswerTo(request);
  hart::Frame burst = request;
  // A burst frame gets delimiter 0x81 and the burst bit in its first address byte.
  burst.delimiter = 0x81;
  burst.address[0] |= hart::kBurstBit;
  struct Case {
    const char* what;
    hart::ReceivedFrame frame;
    Heard expected;
  };
  // Every wrong answer here is valid by checksum and differs from the real one in one point only.
  // An answer with an empty body counts as garbled rather than ignored, because the status bytes
  // are missing.
  const Case cases[] = {
      {"its answer", Heard_(answer), Heard::kAnswer},
      {"the echo of its own request", Heard_(hart::BuildFrame(request)), Heard::kIgnored},
      {"an answer to the other master", Heard_(WithAddress(answer, 0, 0x11)), Heard::kIgnored},
      {"a burst frame", Heard_(AnswerTo(burst)), Heard::kIgnored},
      {"a burst bit in a reply's address", Heard_(WithAddress(answer, 0, 0x91 | 0x40)),
       Heard::kIgnored},
      {"another device's answer", Heard_(WithAddress(answer, 4, 0x02)), Heard::kIgnored},
      {"an answer to another command", Heard_(AnswerTo(Request(2))), Heard::kIgnored},
      {"a garbled checksum", Heard_(Garbled(answer), true), Heard::kGarbled},
      {"an answer without status bytes",
       Heard_(hart::BuildFrame(hart::Frame{0x86, request.address, 1, {}})), Heard::kGarbled},
  };
  for (const auto& c : cases) {
    std::string why;
    // Judge fills `why` with its reason, which is printed when a case fails.
    EXPECT_EQ(hartlink::Judge(request, c.frame, &why), c.expected) << c.what << ": " << why;
  }
  // Command 11 goes to the broadcast address: the answer carries the device's own.
  const hart::Frame broadcast = Request(11, hart::LongAddress(0, 0, 0));
  // The broadcast request's all-zero address cannot match the answer, yet the command 11 answer is
  // taken; an answer to command 12 is not.
  EXPECT_EQ(hartlink::Judge(broadcast, Heard_(AnswerTo(Request(11))), nullptr), Heard::kAnswer);
  EXPECT_EQ(hartlink::Judge(broadcast, Heard_(AnswerTo(Request(12))), nullptr), Heard::kIgnored);
}

TEST(SerialAddress, OptionsAndMistakes) {
  // Without options: no RTS keying, primary master, 3 retries and no trace.
  auto o = hartlink::ParseSerialAddress("serial:/dev/ttyUSB0");
  EXPECT_EQ(o.path, "/dev/ttyUSB0");
  EXPECT_FALSE(o.rtsKeying);
  EXPECT_TRUE(o.primaryMaster);
  EXPECT_EQ(o.retries, 3);
  EXPECT_FALSE(o.trace);
  o = hartlink::ParseSerialAddress(
      "serial:/dev/ttyS1?rts=1&master=secondary&timeout=750&retries=1&trace=1");
  EXPECT_EQ(o.path, "/dev/ttyS1");
  EXPECT_TRUE(o.rtsKeying);
  EXPECT_FALSE(o.primaryMaster);
  EXPECT_EQ(o.replyTimeout, std::chrono::milliseconds(750));
  EXPECT_EQ(o.retries, 1);
  EXPECT_TRUE(o.trace);
  // Each address must throw LinkError with a message that contains the given text; a parse that
  // returns counts as a failure. The retries range is 0 to 3, so 4 is refused, and unknown option
  // names are refused too.
  const std::pair<const char*, const char*> bad[] = {
      {"serial:", "no serial port"},
      {"serial:?rts=1", "no serial port"},
      {"serial:/dev/x?rts=yes", "rts=yes is not 0 or 1"},
      {"serial:/dev/x?master=third", "master=third is not primary or secondary"},
      {"serial:/dev/x?retries=4", "retries=4 is not a number from 0 to 3"},
      {"serial:/dev/x?timeout=", "timeout= is not a number"},
      {"serial:/dev/x?baud=9600", "unknown option \"baud\""},
  };
  for (const auto& [address, message] : bad) {
    try {
      hartlink::ParseSerialAddress(address);
      ADD_FAILURE() << address << " was taken";
    } catch (const hartlink::LinkError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

// A device whose every answer is what the test's script says, raw bytes on the line (noise,
// echoes and all); it counts the requests it heard.
class ScriptedDevice : public hart::FieldDevice {
 public:
  using Script = std::function<Bytes(const hart::Frame& request, int heard)>;
  // The script gets the parsed request and the 1-based number of that request among all heard so
  // far.
  explicit ScriptedDevice(Script script) : script_(std::move(script)) {}
  Bytes Handle(const Bytes& request) override { return HandleOnLine(request).frame; }
  // The count and the recorded bytes are updated before the parse result is checked. Unparsable
  // bytes therefore count too, and get an empty reply.
  hart::LineReply HandleOnLine(const Bytes& request) override {
    auto frame = hart::ParseFrame(request);
    std::unique_lock lock(mutex_);
    const int n = ++heard_;
    requests_.push_back(request);
    // Notifying while still holding the lock lets WaitFor see the new count as soon as it wakes.
    changed_.notify_all();
    if (!frame) return {};
    return {script_(*frame, n), 0};
  }
  // Waits (generously) until `n` requests have been heard; the number heard.
  int WaitFor(int n) {
    std::unique_lock lock(mutex_);
    // wait_for also returns when the 30 seconds run out, so the caller compares the returned count
    // instead of assuming n was reached.
    changed_.wait_for(lock, std::chrono::seconds(30), [&] { return heard_ >= n; });
    return heard_;
  }
  std::vector<Bytes> Requests() {
    std::unique_lock lock(mutex_);
    // Returns a copy taken under the lock, so the caller never reads the vector while the line
    // thread appends to it.
    return requests_;
  }

 private:
  Script script_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int heard_ = 0;
  std::vector<Bytes> requests_;
};

struct Line {
  explicit Line(ScriptedDevice::Script script, std::string query = "")
      : device(std::make_shared<ScriptedDevice>(std::move(script))),
        pty(device, hartlink::PtyLineOptions{0, {}}) {
    auto o = hartlink::ParseSerialAddress("serial:" + pty.Path() + query);
    // The trace option is replaced by a function that appends each line; the mutex guards against
    // the link's thread writing while Trace() reads.
    o.trace = [this](const std::string& line) {
      std::lock_guard lock(mutex);
      trace += line + "\n";
    };
    link = std::make_unique<hartlink::SerialLink>(o);
  }
  std::string Trace() {
    std::lock_guard lock(mutex);
    return trace;
  }
  std::shared_ptr<ScriptedDevice> device;
  hartlink::PtyLine pty;
  std::unique_ptr<hartlink::SerialLink> link;
  std::mutex mutex;
  std::string trace;
};

// Generous for a loaded machine: an answer never comes late enough to be taken for silence.
const std::string kPatient = "?timeout=5000";

TEST(SerialLink, FindsTheAnswerAmongWhatTheLineCarries) {
  // Before the real answer the device sends noise, an echo of the request, an answer to the other
  // master and a burst answer. The burst answer comes after only three preambles. Exchange must
  // return only the last frame, without a retry.
  Line line(
      [](const hart::Frame& r, int) {
        hart::Frame burst = r;
        burst.delimiter = 0x81;
        burst.address[0] |= hart::kBurstBit;
        return Cat({{0x00, 0x13, 0xFF, 0x06},
                    Preambles(5),
                    hart::BuildFrame(r),  // noise, echo
                    Preambles(5),
                    WithAddress(AnswerTo(r), 0, 0x11),  // to the other master
                    Preambles(3),
                    AnswerTo(burst),
                    Preambles(5),
                    AnswerTo(r, {9, 9})});
      },
      kPatient);
  const hart::Frame request = Request(1);
  EXPECT_EQ(line.link->Exchange(hart::BuildFrame(request)), AnswerTo(request, {9, 9}));
  EXPECT_EQ(line.link->Statistics().retries, 0u);
  const std::string trace = line.Trace();
  EXPECT_NE(trace.find("passed over a request"), std::string::npos) << trace;
  EXPECT_NE(trace.find("passed over an answer to the other master"), std::string::npos) << trace;
  EXPECT_NE(trace.find("passed over a burst frame"), std::string::npos) << trace;
}

TEST(SerialLink, AGarbledAnswerIsRetriedAndAWriteSaysSoInTheTrace) {
  // Command 1 and command 130 both get a garbled first answer. Only for 130 must the trace warn
  // that the device may already have acted.
  for (const std::uint8_t command : {std::uint8_t{1}, std::uint8_t{130}}) {
    SCOPED_TRACE(int(command));
    Line line(
        [](const hart::Frame& r, int heard) {
          return Cat({Preambles(5), heard == 1 ? Garbled(AnswerTo(r)) : AnswerTo(r)});
        },
        kPatient);
    const hart::Frame request = Request(command);
    EXPECT_EQ(line.link->Exchange(hart::BuildFrame(request)), AnswerTo(request));
    // Waiting for exactly two requests confirms the one retry reached the device.
    EXPECT_EQ(line.device->WaitFor(2), 2);
    EXPECT_EQ(line.link->Statistics().retries, 1u);
    const std::string trace = line.Trace();
    EXPECT_NE(trace.find("garbled answer (checksum mismatch); retry 1 of 3"), std::string::npos)
        << trace;
    const bool said = trace.find("may have carried it out already") != std::string::npos;
    EXPECT_EQ(said, command == 130) << trace;
  }
}

TEST(SerialLink, ADroppedAnswerIsRetriedThenTheErrorNamesTimeoutAndRetries) {
  // The first answer is lost, the second arrives.
  {
    Line line(
        [](const hart::Frame& r, int heard) {
          // An empty reply to the first request leaves the line silent until the 1000 ms reply
          // timeout.
          return heard == 1 ? Bytes{} : Cat({Preambles(5), AnswerTo(r)});
        },
        "?timeout=1000");
    const hart::Frame request = Request(13);
    EXPECT_EQ(line.link->Exchange(hart::BuildFrame(request)), AnswerTo(request));
    // At least one retry is expected, not exactly one, since a slow machine could also lose the
    // second exchange to the timeout.
    EXPECT_GE(line.link->Statistics().retries, 1u);
    EXPECT_NE(line.Trace().find("no answer within 1000 ms (reply timeout); retry 1 of 3"),
              std::string::npos)
        << line.Trace();
  }
  // Every answer is lost: the request goes out four times, then the error.
  Line line([](const hart::Frame&, int) { return Bytes{}; }, "?timeout=200");
  // With three retries by default, the request goes out four times before NoReply is thrown. The
  // message names the command, the address bytes as sent, the timeout and the retry count.
  const hart::Frame request = Request(13);
  try {
    line.link->Exchange(hart::BuildFrame(request));
    ADD_FAILURE() << "an answer out of silence";
  } catch (const hartlink::NoReply& e) {
    EXPECT_NE(std::string(e.what()).find("command 13 to 91 CA 00 00 01: no answer within 200 ms "
                                         "(reply timeout), after 3 retries"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(line.device->WaitFor(4), 4);
  EXPECT_EQ(line.link->Statistics().retries, 3u);
  // Every retry resends the very same bytes.
  for (const auto& r : line.device->Requests()) EXPECT_EQ(r, hart::BuildFrame(request));
}

TEST(SerialLink, SecondaryMasterSendsItsBitAndTakesOnlyItsAnswers) {
  // The first answer carries the primary-master bit, so a secondary master must skip it and take
  // the second, whose data is 8.
  Line line(
      [](const hart::Frame& r, int) {
        hart::Frame primary = r;
        primary.address[0] |= hart::kPrimaryMasterBit;
        return Cat({Preambles(5), AnswerTo(primary, {7}), Preambles(5), AnswerTo(r, {8})});
      },
      kPatient + "&master=secondary");
  // The caller asks as the primary master: the line carries the secondary master's bit.
  const Bytes answer = line.link->Exchange(hart::BuildFrame(Request(1)));
  ASSERT_EQ(line.device->Requests().size(), 1u);
  // The recorded request starts at its delimiter, so index 1 is the first address byte, where the
  // master bit travels.
  EXPECT_EQ(line.device->Requests()[0][1] & hart::kPrimaryMasterBit, 0);
  const auto frame = hart::ParseFrame(answer);
  ASSERT_TRUE(frame);
  // Two status bytes, then the single data byte of the answer the link accepted.
  EXPECT_EQ(frame->body, (Bytes{0, 0, 8}));
}

TEST(SerialLink, RequestPreamblesComeFromCommandZerosAnswer) {
  // Command 0's answer: 254, manufacturer 17, type 202, 8 request preambles, ..., id 1.
  const Bytes identity = {254, 17, 202, 8, 5, 2, 1, 8, 0, 0, 0, 1};
  // Every request gets the same identity answer; only its preamble count matters here.
  Line line(
      [&](const hart::Frame& r, int) {
        return Cat({Preambles(5), AnswerTo(r, identity)});
      },
      kPatient);
  const hart::Frame zero = Request(0, hart::ShortAddress(0));
  // Before any answer, the link sends five preambles.
  EXPECT_EQ(line.link->RequestPreambles(zero.address), 5u);
  line.link->Exchange(hart::BuildFrame(zero));
  const auto sentBefore = line.link->Statistics().bytesSent;
  // bytesSent counts the preambles as well as the frame: 5 plus the length of command 0's frame.
  EXPECT_EQ(sentBefore, 5 + hart::BuildFrame(zero).size());
  const hart::Frame next = Request(1);
  // The count learnt from command 0's answer, which was sent to a short address, is used for the
  // device's long address too.
  EXPECT_EQ(line.link->RequestPreambles(next.address), 8u);
  line.link->Exchange(hart::BuildFrame(next));
  EXPECT_EQ(line.link->Statistics().bytesSent - sentBefore, 8 + hart::BuildFrame(next).size());
}

TEST(SerialLink, APortThatIsNotThereOrInUseIsAClearError) {
  const std::pair<std::string, std::string> cases[] = {
      {"serial:/dev/no-such-port", "serial:/dev/no-such-port: cannot open the port"},
      {"serial:/dev/null", "serial:/dev/null: not a serial port"},
  };
  for (const auto& [address, message] : cases) {
    try {
      hartlink::SerialLink link(hartlink::ParseSerialAddress(address));
      ADD_FAILURE() << address << " opened";
    } catch (const hartlink::LinkError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
  Line line([](const hart::Frame&, int) { return Bytes{}; });
  try {
    // line.link already holds the pseudo-terminal, so a second link on the same path is refused
    // with an in-use message.
    hartlink::SerialLink second(hartlink::ParseSerialAddress("serial:" + line.pty.Path()));
    ADD_FAILURE() << "a second master on a port in use";
  } catch (const hartlink::LinkError& e) {
    EXPECT_NE(std::string(e.what()).find("in use by another program"), std::string::npos)
        << e.what();
  }
}

TEST(PtyLine, TheTransmitterAnswersWithItsPreamblesAndTheLinesTiming) {
  auto transmitter = std::make_shared<device::Ktr520>();
  // With seven response preambles, bytesReceived must come to 7 plus the answer's length.
  transmitter->SetNumber("response_preambles", 7);
  hartlink::PtyLine pty(transmitter);  // 1200 bit/s
  hartlink::SerialLink link(hartlink::ParseSerialAddress("serial:" + pty.Path() + kPatient));
  const Bytes request = hart::BuildFrame(Request(0, hart::ShortAddress(0)));
  const auto start = std::chrono::steady_clock::now();
  const Bytes answer = link.Exchange(request);
  const auto took = std::chrono::steady_clock::now() - start;
  // A fresh transmitter of the same kind gives the expected bytes directly, without the line.
  device::Ktr520 twin;  // the same answer, cold start bit and all
  EXPECT_EQ(answer, twin.Handle(request));
  EXPECT_EQ(link.Statistics().bytesReceived, 7 + answer.size());
  // The characters of both frames and the turnaround, at 11 bits each and 1200 bit/s: it
  // cannot be faster than the line (a slow machine may make it slower).
  const auto line = hartlink::LineTime(5 + request.size() + 7 + answer.size()) +
                    hartlink::PtyLineOptions{}.turnaround;
  // The expected time uses five request preambles, the count the link sends before it has learnt
  // one, plus PtyLine's default turnaround.
  EXPECT_GE(took, line);
}

}  // namespace
