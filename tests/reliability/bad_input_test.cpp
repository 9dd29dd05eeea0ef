// Bad input at every edge a user of hartdd reaches: arguments, data set files (malformed,
// another format or version, unknown variables, wrong types, out of range, truncated, empty,
// binary, deeply nested, a folder, unreadable), the registry file, the library path and the
// device address. Each gets one error line on stderr starting "hartdd: ", nothing on stdout,
// a non-zero exit, and nothing on disk changes: the files of the test's folder and the registry
// file are byte for byte what they were.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_support.h"

namespace {

namespace fs = std::filesystem;

// One failing invocation: a label for the trace, the arguments, temporary environment values and
// an expected fragment of the error line. An empty fragment matches any line, because find("")
// returns 0.
struct Case {
  std::string what;
  std::vector<std::string> args;  // "{dir}", "{set}", "{port}" are replaced
  std::map<std::string, std::string> env = {};
  std::string says = {};  // a part of the error line, where the case needs a particular word
};

// Every file under a folder with its bytes (folders as "<dir>").
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  // Keys are full path strings, so comparing two snapshots checks both the set of entries and
  // every file's bytes.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = e.path().string();
    // Entries whose path contains "/.std" are left out.
    if (name.find("/.std") != std::string::npos) continue;  // the runner's captured outputs
    if (e.is_directory()) {
      out[name] = "<dir>";
    } else {
      std::error_code ec;
      // Owner read is granted for the moment of reading, so a file with mode 0 can still be
      // compared, and then the old mode is put back. The error_code overloads keep a failing
      // status or chmod from throwing.
      const auto perms = fs::status(e.path(), ec).permissions();
      fs::permissions(e.path(), fs::perms::owner_read, fs::perm_options::add, ec);
      out[name] = testsupport::ReadFile(name);
      fs::permissions(e.path(), perms, fs::perm_options::replace, ec);
    }
  }
  return out;
}

// A loopback port nothing listens on: bound, then closed.
int ClosedPort() {
  // Binding to port 0 lets the kernel pick a free loopback port, and getsockname reads back which
  // one. After close nothing listens there, so connecting is expected to be refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  // The port is converted from network byte order before it is returned.
  return ntohs(a.sin_port);
}

// Replaces only the first occurrence and returns the text unchanged when `from` is absent. Each
// placeholder is expected at most once per argument.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const auto at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

class BadInput : public clitest::CliTest {
 protected:
  // HARTDD_REGISTRY must point into the test folder before "register" runs, so the registration
  // writes there. good_ keeps the fresh data set's bytes for later comparisons and variants.
  void SetUp() override {
    CliTest::SetUp();
    registry_ = Path("registry");
    setenv("HARTDD_REGISTRY", registry_.c_str(), 1);
    Ok({"register"});
    set_ = Path("set.json");
    Ok({"dataset", "new", set_});
    good_ = testsupport::ReadFile(set_);
    port_ = std::to_string(ClosedPort());
  }
  // The variable is removed before the base teardown so no later test inherits this registry.
  void TearDown() override {
    unsetenv("HARTDD_REGISTRY");
    CliTest::TearDown();
  }

  // Writes a data set file with other content next to the good one.
  std::string File(const std::string& name, const std::string& content) {
    // Writing the same name again overwrites it; DataSetFiles reuses bad.json for every case this
    // way.
    testsupport::WriteFile(Path(name), content);
    return Path(name);
  }

  clitest::Result Expect(const Case& c) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args;
    for (std::string a : c.args) {
      // Placeholders are replaced in the order {dir}, {set}, {port}, each once per argument.
      a = Replace(Replace(Replace(a, "{dir}", dir_), "{set}", set_), "{port}", port_);
      args.push_back(a);
    }
    // Each environment value is set only for this run. The earlier value, or its absence, is
    // restored after the second snapshot.
    std::map<std::string, std::string> saved;
    for (const auto& [k, v] : c.env) {
      if (const char* old = std::getenv(k.c_str())) saved[k] = old;
      setenv(k.c_str(), v.c_str(), 1);
    }
    // The snapshots bracket exactly the run, so any file the command creates, deletes or rewrites
    // in the folder makes before and after differ.
    const auto before = Snapshot(dir_);
    // Run from the test's folder, so a relative name means a file there.
    const auto cwd = fs::current_path();
    fs::current_path(dir_);
    const clitest::Result r = Run(args);
    fs::current_path(cwd);
    const auto after = Snapshot(dir_);
    for (const auto& [k, v] : c.env) {
      if (saved.count(k)) {
        setenv(k.c_str(), saved[k].c_str(), 1);
      } else {
        unsetenv(k.c_str());
      }
    }

    // Exit codes of 128 and above are taken as death by a signal. Together with the newline
    // checks, the error must be exactly one line ending in '\n'.
    EXPECT_NE(r.code, 0) << r.out;
    EXPECT_LT(r.code, 128) << "killed by a signal";
    EXPECT_EQ(r.err.rfind("hartdd: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(before == after) << "the files on disk changed";
    return r;
  }

  // registry_ and set_ are paths in the test folder, good_ is the pristine data set text and port_
  // is the closed port as text.
  std::string registry_, set_, good_, port_;
};

// The 100000-byte name checks that an overlong argument still yields one short error line.
TEST_F(BadInput, Arguments) {
  const std::string longName(100000, 'A');
  const std::vector<Case> cases = {
      {"unknown command", {"frobnicate"}, {}, "unknown command: frobnicate"},
      {"unknown option", {"info", "--bogus"}},
      {"missing file", {"get"}},
      {"missing assignment", {"set", "{set}"}},
      {"assignment without =", {"set", "{set}", "PV_Mode"}},
      {"assignment without a name", {"set", "{set}", "=1"}},
      {"value that is no value", {"set", "{set}", "PV_Mode=abc"}},
      {"unknown variable", {"set", "{set}", "NoSuchVariable=1"}, {}, "NoSuchVariable"},
      {"value out of range", {"set", "{set}", "PV_Mode=70000"}},
      {"value not in the enumeration", {"set", "{set}", "PV_Mode=99"}},
      {"text too long", {"set", "{set}", "tag=\"THIS TAG IS FAR TOO LONG\""}},
      {"text for a number", {"set", "{set}", "Out_Damping=\"fast\""}},
      {"number for a date", {"set", "{set}", "date=5"}},
      {"not a number", {"set", "{set}", "Out_Damping=NaN"}},
      {"unknown variable to print", {"get", "{set}", "NoSuchVariable"}},
      {"very long name", {"get", "{set}", longName}},
      {"bytes that are no text", {"get", "{set}", "\xff\xfe\x01"}},
      {"unknown item", {"describe", "NoSuchItem"}},
      {"unknown kind", {"items", "--kind", "bogus"}},
      {"online mode out of range", {"describe", "--online", "7", "tag"}},
      {"bad value to describe with", {"describe", "--set", "PV_Mode=abc", "tag"}},
      {"unknown language", {"tree", "--lang", "xx"}},
      {"unknown menu", {"tree", "NoSuchMenu"}},
      {"unknown method", {"run", "NoSuchMethod", "{set}"}},
      {"data set that exists", {"dataset", "new", "{set}"}},
      {"data set over a folder", {"dataset", "new", "{dir}"}},
      {"data set in a missing folder", {"dataset", "new", "{dir}/missing/set.json"}},
  };
  // Each case is checked separately; one failing case does not stop the rest.
  for (const auto& c : cases) Expect(c);
  // Beyond the snapshots, this confirms that no set or dataset new case touched the good data set.
  EXPECT_EQ(testsupport::ReadFile(set_), good_);
}

TEST_F(BadInput, DataSetFiles) {
  // The good data set with one value replaced.
  auto with = [&](const std::string& name, const nlohmann::ordered_json& value) {
    // Parses good_, replaces one member of "values" and dumps with two-space indent. It relies on
    // good_ having a "values" object.
    auto doc = nlohmann::ordered_json::parse(good_);
    doc["values"][name] = value;
    return doc.dump(2);
  };
  // Several variants rely on the exact text of good_, such as "\"version\": 1,". If that text is
  // absent, Replace leaves the good file as it is, and the non-zero exit check then fails.
  std::vector<std::pair<std::string, std::string>> files = {
      {"malformed JSON", Replace(good_, "\"version\": 1,", "\"version\": 1")},
      {"no JSON at all", "format=hartdd-dataset\n"},
      {"another format", Replace(good_, "hartdd-dataset", "other-dataset")},
      {"another version", Replace(good_, "\"version\": 1", "\"version\": 2")},
      {"version as text", Replace(good_, "\"version\": 1", "\"version\": \"1\"")},
      {"no version", Replace(good_, "\"version\": 1,", "")},
      {"not an object", "[1, 2, 3]"},
      {"values not an object", "{\"format\": \"hartdd-dataset\", \"version\": 1, \"values\": []}"},
      {"unknown variable", with("NoSuchVariable", 1)},
      {"text for a number", with("PV_Mode", "abc")},
      {"number for a text", with("tag", 5)},
      {"bad date", with("date", "2024-02-30")},
      {"out of range", with("PV_Mode", 70000)},
      {"beyond a float", with("Out_Damping", 1e39)},
      {"not whole", with("PV_Mode", 1.5)},
      {"beyond a double",
       Replace(with("Out_Damping", 1), "\"Out_Damping\": 1", "\"Out_Damping\": 1e999")},
      {"truncated", good_.substr(0, good_.size() / 2)},
      {"empty", ""},
      {"binary", std::string("\0\xff\x01{\x80", 5)},
      {"deeply nested", "{\"format\": \"hartdd-dataset\", \"version\": 1, \"values\": " +
                            std::string(100000, '[') + std::string(100000, ']') + "}"},
  };
  // Every bad content is tried through four readers: get, set, describe with --dataset, and
  // download to the "sim" device.
  for (const auto& [what, content] : files) {
    const std::string path = File("bad.json", content);
    Expect({what + " (get)", {"get", path, "tag"}});
    Expect({what + " (set)", {"set", path, "Out_Damping=2"}});
    Expect({what + " (describe)", {"describe", "--dataset", path, "tag"}});
    Expect({what + " (download)", {"download", path, "--device", "sim"}});
  }
  Expect({"missing file", {"get", "{dir}/missing.json", "tag"}});
  Expect({"a folder", {"get", "{dir}", "tag"}, {}, "a folder, not a file"});
  Expect({"a folder (set)", {"set", "{dir}", "Out_Damping=2"}});
  // Unreadable: without read permission, or (for root, whom permissions do not stop) through
  // a path that runs through a file.
  const std::string locked = File("locked.json", good_);
  ::chmod(locked.c_str(), 0);
  // For root, permissions don't stop reading, so the path runs through set_, which is a file, and
  // opening fails for any user.
  const std::string unreadable = ::geteuid() == 0 ? set_ + "/x.json" : locked;
  Expect({"unreadable", {"get", unreadable, "tag"}});
  Expect({"unreadable (set)", {"set", unreadable, "Out_Damping=2"}});
  ::chmod(locked.c_str(), 0644);
}

// Files that are no data set at all, or one built to crash or starve the reader: each is
// refused at once with one line naming the file, for every path a user gives hartdd.
TEST_F(BadInput, HostileFiles) {
  // The good data set with `member` of `object` holding an array nested `depth` deep.
  auto deep = [&](const std::string& object, const std::string& member, int depth) {
    // The deep array is spliced in as text after dumping, in place of the "@@" placeholder, so the
    // JSON library never builds the 200000-level value.
    auto doc = nlohmann::ordered_json::parse(good_);
    doc[object][member] = "@@";
    return Replace(doc.dump(), "\"@@\"", std::string(depth, '[') + std::string(depth, ']'));
  };
  const std::string deepValues = File("deep-values.json", deep("values", "tag", 200000));
  const std::string deepDevice = File("deep-device.json", deep("device", "device", 200000));
  // FIFOs, devices and the huge file outside the test's folder, whose files are all read to
  // compare them before and after.
  const std::string other = testsupport::MakeTempDir("hartdd-hostile");
  const std::string fifo = other + "/fifo.json";
  // mkfifo must succeed, since the FIFO cases are meaningless without it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string zeroLink = other + "/zero.json";
  fs::create_symlink("/dev/zero", zeroLink);
  // 17 MiB of valid JSON: the good data set padded with blanks.
  const std::string huge = other + "/huge.json";
  // 17u << 20 = 17825792 blanks, so the file exceeds 16 MiB (16777216 bytes) while staying valid
  // JSON.
  testsupport::WriteFile(huge, good_ + std::string(17u << 20, ' '));

  struct FileCase {
    std::string what, path, says;
    bool registry;  // also tried as the registry file
  };
  // Only the size and file-type cases are also tried as the registry file; the nesting cases are
  // not.
  const std::vector<FileCase> files = {
      {"array 200000 deep in values", deepValues, "nested deeper than 32 levels", false},
      {"array 200000 deep in device", deepDevice, "nested deeper than 32 levels", false},
      {"larger than 16 MiB", huge, "larger than 16 MiB (17", true},
      {"a FIFO", fifo, "a FIFO, not a file", true},
      {"a character device", "/dev/zero", "a character device, not a file", true},
      {"a link to a character device", zeroLink, "a character device, not a file", true},
  };
  for (const auto& f : files) {
    const auto r = Expect({f.what + " (get)", {"get", f.path, "tag"}, {}, f.says});
    // The error line must name the offending path right after the "hartdd: " prefix.
    EXPECT_EQ(r.err.rfind("hartdd: " + f.path + ": ", 0), 0u) << r.err;
    Expect({f.what + " (set)", {"set", f.path, "tag=\"X\""}, {}, f.says});
    Expect({f.what + " (describe)", {"describe", "--dataset", f.path, "tag"}, {}, f.says});
    Expect({f.what + " (download)", {"download", f.path, "--device", "sim"}, {}, f.says});
    Expect({f.what + " (upload)", {"upload", f.path, "--device", "sim"}, {}, f.says});
    // The path after "sim:" is read as the simulator's state file.
    Expect(
        {f.what + " (state file)", {"download", "{set}", "--device", "sim:" + f.path}, {}, f.says});
    if (f.registry) {
      Expect({f.what + " (registry)", {"register"}, {{"HARTDD_REGISTRY", f.path}}, f.says});
    }
  }
  // A FIFO and a character device given as the component library must both be refused as not a
  // file.
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    Expect({"library " + path, {"info", "--library", path}, {}, "not a file"});
  }
  testsupport::RemoveTree(other);
}

// A huge or strange value or name in a message is quoted short and escaped, with its length.
TEST_F(BadInput, MessagesQuoteOffendingValuesShort) {
  // Each 100000-byte value must appear in the error only as a short quote with its length.
  const std::string big(100000, 'A');
  auto with = [&](const std::string& name, const std::string& from, const std::string& to) {
    return File(name, Replace(good_, from, to));
  };
  const std::string nulName =
      with("nul.json", "\"values\": {", "\"values\": {\"tag\\u0000x\": 1, ");
  const std::string bigFormat = with("format.json", "\"hartdd-dataset\"", "\"" + big + "\"");
  // The file ends inside the string, so only "bytes)" is required and not an exact length.
  const std::string unterminated = File("cut.json", "{\"format\": \"" + big);
  const std::string state = File(
      "state.json", R"({"format": "KTR520 simulated transmitter", "version": 1, "parameters": {")" +
                        big + R"(": 1}})");
  const std::vector<Case> cases = {
      {"long text value", {"set", "{set}", "tag=\"" + big + "\""}, {}, "(100000 bytes)"},
      {"long value that is no value", {"set", "{set}", "tag=" + big}, {}, "(100000 bytes)"},
      {"long assignment without =", {"set", "{set}", big}, {}, "(100000 bytes)"},
      {"long variable name", {"get", "{set}", big}, {}, "(100000 bytes)"},
      {"long method name", {"run", big, "{set}"}, {}, "(100000 bytes)"},
      {"long device address", {"download", "{set}", "--device", big}, {}, "(100000 bytes)"},
      {"name holding a NUL", {"get", nulName, "tag"}, {}, "values.\"tag\\0x\": no variable"},
      {"long format", {"get", bigFormat, "tag"}, {}, "(100000 bytes)"},
      {"long text cut off", {"get", unterminated, "tag"}, {}, "bytes)"},
      {"long parameter in a state file",
       {"download", "{set}", "--device", "sim:" + state},
       {},
       "(100000 bytes)"},
  };
  for (const auto& c : cases) {
    const auto r = Expect(c);
    // Every error line stays under 400 bytes even though the offending input is 100000 bytes.
    EXPECT_LT(r.err.size(), 400u) << c.what << ": " << r.err.substr(0, 400);
  }
}

TEST_F(BadInput, RegistryFile) {
  const std::string malformed = File("malformed-registry", "key without tabs\n");
  Expect({"malformed registry (register)",
          {"register"},
          {{"HARTDD_REGISTRY", malformed}},
          malformed + ": line 1"});
  Expect({"malformed registry (unregister)", {"unregister"}, {{"HARTDD_REGISTRY", malformed}}});
  fs::create_directory(Path("folder"));
  Expect({"registry is a folder",
          {"register"},
          {{"HARTDD_REGISTRY", Path("folder")}},
          "a folder, not a file"});
  // set_ is a file, so a registry path below it can't be opened or created.
  Expect({"registry below a file", {"register"}, {{"HARTDD_REGISTRY", set_ + "/registry"}}});
}

TEST_F(BadInput, LibraryPath) {
  // Run from dir_, the bare name "text.so" resolves there, and the message is expected to quote it
  // as "./text.so".
  const std::string text = File("text.so", "not a library\n");
  // libm.so.6 is a real system library found by the loader's search. It is expected to be refused
  // as not a component library, while the other cases only need a failure.
  const std::vector<Case> cases = {
      {"missing library", {"info", "--library", "{dir}/missing.so"}},
      {"empty path", {"info", "--library", ""}, {}, "no library path given"},
      {"a text file in the current folder", {"info", "--library", "text.so"}, {}, "./text.so"},
      {"a folder", {"info", "--library", "{dir}"}},
      {"a text file", {"info", "--library", text}},
      {"a library that is no component",
       {"info", "--library", "libm.so.6"},
       {},
       "not a component library"},
      {"missing library from the environment", {"info"}, {{"HARTDD_COMPONENT", text}}},
  };
  for (const auto& c : cases) Expect(c);
}

// The {port} cases aim at the closed port from SetUp. Only the IPv4 download case requires the
// refusal text.
TEST_F(BadInput, DeviceAddresses) {
  // The state file is cut-off JSON, used both as the simulator state and as the listening device's
  // --state.
  const std::string state = File("state.json", "{\"not\": ");
  const std::vector<Case> cases = {
      {"unknown scheme", {"upload", "{set}", "--device", "bogus://127.0.0.1:5094"}},
      {"no port", {"upload", "{set}", "--device", "hart-ip://127.0.0.1"}},
      {"port out of range", {"upload", "{set}", "--device", "hart-ip://127.0.0.1:99999"}},
      {"port not a number", {"upload", "{set}", "--device", "hart-ip://127.0.0.1:abc"}},
      {"empty host", {"upload", "{set}", "--device", "hart-ip://:{port}"}},
      {"nothing listening",
       {"download", "{set}", "--device", "hart-ip://127.0.0.1:{port}"},
       {},
       "Connection refused"},
      {"nothing listening (IPv6)", {"upload", "{set}", "--device", "hart-ip://[::1]:{port}"}},
      {"simulator state malformed", {"download", "{set}", "--device", "sim:" + state}},
      {"simulator state a folder",
       {"download", "{set}", "--device", "sim:{dir}"},
       {},
       "a folder, not a file"},
      {"listen port out of range", {"device", "--listen", "127.0.0.1:99999"}},
      {"listen on no address", {"device", "--listen", "bogus:{port}"}},
      {"listen without a port", {"device", "--listen", "127.0.0.1"}},
      {"server state malformed", {"device", "--listen", "127.0.0.1:0", "--state", state}},
  };
  for (const auto& c : cases) Expect(c);
}

}  // namespace
