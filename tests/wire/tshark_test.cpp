// tshark as an independent peer: a real HART-IP session between the engine and the simulated
// transmitter on the loopback interface, captured and dissected by Wireshark's HART-IP
// dissector, and checked once more by the project's own frame parser.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <thread>

#include "device/ktr520.h"
#include "engine/codec.h"
#include "link/hart_ip.h"
#include "support/fixture.h"
#include "wire_helpers.h"

// The process environment, passed to posix_spawnp so tshark sees the same PATH.
extern char** environ;

namespace {

using wiretest::DataSet;
using namespace std::chrono_literals;
using engine::Variant;
using hart::Bytes;

// The shell's command -v exits with 0 only when tshark is found on PATH.
bool HaveTshark() { return std::system("command -v tshark >/dev/null 2>&1") == 0; }

// Output of a command line (built here from fixed words, a temporary path and a port).
std::string Output(const std::string& command) {
  // Discards stderr. A failed popen yields "", and the output is read to end of file before pclose
  // waits for the command.
  std::string out;
  FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// Drops empty lines, so output that is only a newline gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// A trailing separator adds no empty last field: "a\tb\t" gives "a" and "b".
std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, sep)) out.push_back(field);
  return out;
}

// Skips every non-hex character, so "0a:1b" gives 0x0a 0x1b. A trailing odd digit is dropped.
Bytes FromHex(const std::string& hex) {
  Bytes out;
  std::string digits;
  for (char c : hex) {
    if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
  }
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// A live capture on the loopback interface, started and stopped by this test.
class Capture {
 public:
  // Starts tshark writing a capture file of the given TCP port on lo, with stdout sent to
  // /dev/null and stderr to a pipe. It then waits up to 90 s for the "Capturing on" line. When the
  // pipe or the spawn fails, neither capturing() nor exited() becomes true.
  Capture(const std::string& file, std::uint16_t port) {
    int err[2];
    // O_CLOEXEC keeps both pipe ends out of tshark. Its fd 2 is the copy made by dup2, which does
    // not carry the flag.
    if (::pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    const std::string filter = "tcp port " + std::to_string(port);
    // duration:300 ends the capture by itself after 300 s even if Stop is never called.
    const char* argv[] = {"tshark", "-i",           "lo", "-f",         filter.c_str(),
                          "-a",     "duration:300", "-w", file.c_str(), nullptr};
    if (::posix_spawnp(&pid_, "tshark", &actions, nullptr, const_cast<char**>(argv), environ) !=
        0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);
    // tshark says "Capturing on 'Loopback: lo'" once it captures; on a busy machine its
    // start takes a while
    const auto end = std::chrono::steady_clock::now() + 90s;
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      pollfd p{err[0], POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char buf[512];
      const ssize_t n = ::read(err[0], buf, sizeof buf);
      if (n <= 0) {
        exited_ = true;  // tshark ended without capturing
        break;
      }
      messages_.append(buf, static_cast<std::size_t>(n));
      if (messages_.find("Capturing on") != std::string::npos) {
        // the capture filter is in place a moment after the message
        std::this_thread::sleep_for(1s);
        capturing_ = true;
        break;
      }
    }
    // The read end stays open until Stop, so tshark's later stderr output still has a reader.
    errFd_ = err[0];
  }
  ~Capture() { Stop(); }
  bool capturing() const { return capturing_; }
  bool exited() const { return exited_; }
  const std::string& messages() const { return messages_; }
  // SIGINT lets tshark finish writing the file. The process is polled every 20 ms and killed after
  // 10 s. pid_ and errFd_ are reset, so the destructor after an explicit Stop does nothing.
  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGINT);
      int status = 0;
      const auto end = std::chrono::steady_clock::now() + 10s;
      while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
          ::kill(pid_, SIGKILL);
          ::waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(20ms);
      }
      pid_ = -1;
    }
    if (errFd_ >= 0) ::close(errFd_);
    errFd_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int errFd_ = -1;
  bool capturing_ = false;
  bool exited_ = false;
  std::string messages_;
};

class Tshark : public testsupport::EngineTest {
 protected:
  void TearDown() override {
    if (!dir_.empty()) testsupport::RemoveTree(dir_);
  }
  // -d makes tshark dissect the server's port as HART-IP. The port is chosen at run time, so
  // tshark would not dissect it that way by itself.
  std::string Query(const std::string& options) {
    return Output("tshark -r " + file_ + " -d tcp.port==" + std::to_string(port_) + ",hart_ip " +
                  options);
  }
  // A decoded field of the reply to `command`; one tshark run per command.
  std::string Field(int command, const std::string& field) {
    static const std::map<int, std::vector<std::string>> kWanted = {
        {0, {"device_id", "expanded_device_type", "device_rev", "hart_univ_rev", "software_rev"}},
        {13, {"tag", "descriptor", "day", "month", "year"}},
    };
    auto& fields = decoded_[command];
    if (fields.empty()) {
      const auto& names = kWanted.at(command);
      std::string options = "-T fields -E separator=/t";
      for (const auto& n : names) options += " -e hart_ip.pt.rsp." + n;
      const auto lines = Lines(Query("-Y 'hart_ip.pt.command==" + std::to_string(command) +
                                     " && hart_ip.message_type==1' " + options));
      const auto values = lines.empty() ? std::vector<std::string>() : Split(lines.front(), '\t');
      for (std::size_t i = 0; i < names.size(); ++i) {
        fields[names[i]] = i < values.size() ? values[i] : "<none>";
      }
    }
    const auto it = fields.find(field.substr(field.rfind('.') + 1));
    return it == fields.end() ? std::string("<none>") : it->second;
  }
  // The reply body of command 15 (status bytes first): write protection and the range.
  void CheckCommand15(const Bytes& body) {
    ASSERT_EQ(body.size(), 2u + 17u);
    const auto number = [&](std::size_t at) {
      return hart::BitsFloat(hart::ReadUnsigned(body.data() + 2 + at, 4));
    };
    EXPECT_EQ(body[2 + 2], E().GetValue("loc_pv_unit").AsDouble());
    EXPECT_EQ(number(3), E().GetValue("loc_pv_upper_range_value").AsDouble());
    EXPECT_EQ(number(7), E().GetValue("loc_pv_lower_range_value").AsDouble());
    EXPECT_EQ(number(11), 2.5f);
    EXPECT_EQ(body[2 + 15], E().GetValue("write_protect").AsDouble());
  }
  std::map<int, std::map<std::string, std::string>> decoded_;
  std::string dir_;
  std::string file_;
  std::uint16_t port_ = 0;
};

TEST_F(Tshark, DissectsTheSessionAsTheEngineSawIt) {
  if (!HaveTshark()) GTEST_SKIP() << "tshark is not installed (make deps)";
  dir_ = testsupport::MakeTempDir("wire-tshark");
  file_ = dir_ + "/session.pcapng";

  auto device = std::make_shared<device::Ktr520>();
  device->SetText("tag", "TT-4711");
  device->SetText("descriptor", "HOT WATER RETURN");
  device->SetDate(17, 6, 2025);
  device->SetNumber("device_id", 0x0A0B0C);
  device->SetNumber("Out_Damping", 2.5);
  hartlink::HartIpServer server(device);
  port_ = server.Port();

  // Capturing starts before the client connects, so the session's first segments are recorded.
  Capture capture(file_, port_);
  if (capture.exited()) {
    GTEST_SKIP() << "tshark cannot capture on lo here: " << capture.messages();
  }
  ASSERT_TRUE(capture.capturing()) << "tshark did not start capturing: " << capture.messages();
  {
    auto client = std::make_shared<hartlink::HartIpClient>("127.0.0.1", port_);
    engine::HartDeviceLink link(E(), client);
    DataSet values(E());
    for (const char* command :
         {"read_unique_identifier", "read_tag_descriptor_date", "read_pv_output_info",
          "read_dynamic_variables_and_pv_current", "read_message", "read_pv_sensor_info"}) {
      ASSERT_EQ(link.Transact(*E().DescribeCommand(command), values), 0) << link.LastError();
    }
    client->Close();
  }
  std::this_thread::sleep_for(500ms);
  capture.Stop();

  // every TCP payload is HART-IP, and nothing is malformed or worth a warning
  EXPECT_EQ(Output("tshark -2 -r " + file_ + " -d tcp.port==" + std::to_string(port_) +
                   ",hart_ip -Y 'tcp.len>0 && !hart_ip && !tcp.reassembled_in'"),
            "");
  EXPECT_EQ(Query("-Y '_ws.malformed || _ws.expert.severity >= \"warning\"'"), "");
  ASSERT_FALSE(Query("-Y hart_ip").empty()) << "the capture holds the session: " << Query("");

  // command 0: identity
  EXPECT_EQ(std::stoul(Field(0, "hart_ip.pt.rsp.device_id"), nullptr, 16),
            static_cast<unsigned long>(E().GetValue("device_id").AsDouble()));
  // The expanded device type packs the manufacturer into the high byte, so 0x12 and 0x34 give
  // 0x1234.
  EXPECT_EQ(std::stoul(Field(0, "hart_ip.pt.rsp.expanded_device_type"), nullptr, 0),
            static_cast<unsigned long>(E().GetValue("manufacturer_id").AsDouble()) << 8 |
                static_cast<unsigned long>(E().GetValue("device_type").AsDouble()));
  EXPECT_EQ(std::stoi(Field(0, "hart_ip.pt.rsp.device_rev"), nullptr, 0),
            E().GetValue("transmitter_revision").AsDouble());
  EXPECT_EQ(std::stoi(Field(0, "hart_ip.pt.rsp.hart_univ_rev"), nullptr, 0),
            E().GetValue("universal_revision").AsDouble());
  EXPECT_EQ(std::stoi(Field(0, "hart_ip.pt.rsp.software_rev"), nullptr, 0),
            E().GetValue("software_revision").AsDouble());
  // command 13: tag, descriptor, date
  // tshark shows the packed ASCII texts with their padding blanks
  EXPECT_EQ(hart::TrimBlanks(Field(13, "hart_ip.pt.rsp.tag")), E().GetValue("tag").AsString());
  EXPECT_EQ(hart::TrimBlanks(Field(13, "hart_ip.pt.rsp.descriptor")),
            E().GetValue("descriptor").AsString());
  const host::Date date = E().GetValue("date").AsDate();
  EXPECT_EQ(std::stoi(Field(13, "hart_ip.pt.rsp.day")), date.day);
  EXPECT_EQ(std::stoi(Field(13, "hart_ip.pt.rsp.month")), date.month);
  // The data set keeps the year since 1900, so a year of 2025 is expected as 125.
  EXPECT_EQ(std::stoi(Field(13, "hart_ip.pt.rsp.year")), date.yearSince1900);
  // command 15: Wireshark decodes only the 18-byte answer of later universal revisions; the
  // transmitter's 17 bytes (revision 5) are checked below, from the captured bytes.

  // the project's own checks on the captured bytes: HART-IP byte counts, PDU byte counts and
  // checksums (tshark checks none of them)
  std::map<std::string, Bytes> streams;  // by direction
  // Joins the TCP payloads by source port, giving one byte stream per direction in capture order.
  for (const auto& line :
       Lines(Query("-2 -Y 'tcp.len>0' -T fields -E separator=/t -e tcp.srcport -e tcp.payload"))) {
    const auto f = Split(line, '\t');
    ASSERT_EQ(f.size(), 2u) << line;
    const Bytes payload = FromHex(f[1]);
    streams[f[0]].insert(streams[f[0]].end(), payload.begin(), payload.end());
  }
  ASSERT_EQ(streams.size(), 2u) << "both directions captured";
  int pdus = 0;
  int outputInfo = 0;
  for (const auto& [port, bytes] : streams) {
    std::size_t at = 0;
    // Walks each stream message by message using the HART-IP header's length. Every PDU goes
    // through ParseFrame, which checks its byte counts and checksum.
    while (at < bytes.size()) {
      ASSERT_GE(bytes.size() - at, hartlink::kHartIpHeaderSize);
      const auto h = hartlink::DecodeHartIpHeader(bytes.data() + at);
      EXPECT_EQ(h.version, 1);
      ASSERT_GE(h.length, hartlink::kHartIpHeaderSize);
      ASSERT_LE(at + h.length, bytes.size()) << "a message cut short";
      if (h.id == hartlink::kHipPdu) {
        const Bytes pdu(bytes.begin() + static_cast<long>(at + hartlink::kHartIpHeaderSize),
                        bytes.begin() + static_cast<long>(at + h.length));
        std::string error;
        const auto frame = hart::ParseFrame(pdu, &error);
        EXPECT_TRUE(frame) << error;
        if (frame && frame->command == 15 && frame->FrameType() == hart::kAck) {
          CheckCommand15(frame->body);
          ++outputInfo;
        }
        ++pdus;
      }
      at += h.length;
    }
  }
  // Six commands give six requests and six replies.
  EXPECT_EQ(pdus, 12) << "six requests and their replies";
  EXPECT_EQ(outputInfo, 1) << "the reply to command 15";
}

}  // namespace
