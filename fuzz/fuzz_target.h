// What every fuzz target shares: the way it is declared, so one source serves both as a
// libFuzzer executable and as an entry of the corpus test, and a reader that turns the
// fuzzer's bytes into choices, numbers, texts and values.
//
//   KTR_FUZZ_TARGET(packed_ascii) { ... use data, size ...; return 0; }
//
// declares fuzz::packed_ascii(data, size) and lists it under "packed_ascii"; with
// KTR_FUZZ_MAIN defined (the libFuzzer build) it also becomes LLVMFuzzerTestOneInput. A
// target reports a broken property with Fail(), which aborts like a crash does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "host/variant.h"

namespace fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

inline std::map<std::string, Entry>& Targets() {
  static std::map<std::string, Entry> targets;
  return targets;
}
inline bool List(const char* name, Entry entry) {
  Targets()[name] = entry;
  return true;
}

// A property the target checks does not hold: report it and stop as a crash does.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz property broken: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// A folder of its own under /tmp for a target's files, removed when the process ends.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& stem) {
    std::string pattern = "/tmp/" + stem + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) Fail("no scratch folder");
    dir_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // Writes `text` to the file `name` in the folder; its path.
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
  }

 private:
  std::string dir_;
};

// Reads choices from the fuzzer's bytes; past the end every read gives zero.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

  bool Empty() const { return p_ >= end_; }
  std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }

  std::uint8_t Byte() { return Empty() ? 0 : *p_++; }
  bool Bool() { return (Byte() & 1) != 0; }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Byte() << 8 | Byte()); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(U16()) << 16 | U16(); }
  std::uint64_t U64() { return static_cast<std::uint64_t>(U32()) << 32 | U32(); }

  // A number below n (n > 0), one byte for small n, two otherwise.
  std::uint32_t Below(std::uint32_t n) {
    if (n <= 1) return 0;
    return (n <= 256 ? Byte() : U16()) % n;
  }
  // Up to `max` bytes, the count read first.
  std::string Text(std::size_t max) {
    std::size_t n = Below(static_cast<std::uint32_t>(max) + 1);
    n = std::min(n, Left());
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }
  std::vector<std::uint8_t> Bytes(std::size_t max) {
    const std::string s = Text(max);
    return {s.begin(), s.end()};
  }
  std::vector<std::uint8_t> Rest() {
    std::vector<std::uint8_t> out(p_, end_);
    p_ = end_;
    return out;
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// Any live value: every variant type, the numbers that break naive code (NaN, infinities,
// the HART "not a number" float, values beyond every integer width, negative zero,
// denormals), numbers near the codes the device uses, texts and dates.
inline host::Variant AnyValue(Reader& r) {
  static const double kEdges[] = {
      std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::max(),
      -std::numeric_limits<double>::max(),
      std::numeric_limits<double>::denorm_min(),
      -0.0,
      0.5,
      -1,
      32767,
      32768,
      -32769,
      65535,
      65536,
      2147483647.0,
      2147483648.0,
      -2147483649.0,
      4294967296.0,
      9.3e18,
      -9.3e18,
      1e300,
  };
  switch (r.Below(12)) {
    case 0:
      return {};
    case 1:
      return host::Variant::FromBool(r.Bool());
    case 2:
      return host::Variant(r.Byte());
    case 3:
      return host::Variant(static_cast<std::int16_t>(r.U16()));
    case 4:
      return host::Variant(static_cast<std::int32_t>(r.U32()));
    case 5: {
      const std::uint32_t bits = r.Bool() ? 0x7FA00000u : r.U32();  // HART NaN or any pattern
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return host::Variant(f);
    }
    case 6: {
      const std::uint64_t bits = r.U64();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return host::Variant(d);
    }
    case 7:
      return host::Variant(kEdges[r.Below(sizeof kEdges / sizeof kEdges[0])]);
    case 8:
      return host::Variant(r.Text(40));
    case 9: {
      static const char* kTexts[] = {"", "0", "1", "32", "NaN", "inf", "-1e999", "PV_Mode", " "};
      return host::Variant(kTexts[r.Below(sizeof kTexts / sizeof kTexts[0])]);
    }
    case 10:
      return host::Variant(host::Date{r.Byte(), r.Byte(), r.Byte()});
    default:  // small integers: the codes, indices and flags the device description compares
      return host::Variant(static_cast<std::int32_t>(r.Below(300)) - 2);
  }
}

}  // namespace fuzz

#ifdef KTR_FUZZ_MAIN
#define KTR_FUZZ_ENTRY_POINT(name)                                                    \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    return fuzz::name(data, size);                                                    \
  }
#else
#define KTR_FUZZ_ENTRY_POINT(name)
#endif

// libFuzzer counts the coverage of the libraries loaded before it starts: a target that loads
// the component does it at start-up in the fuzzing build (KTR_FUZZ_AT_START(LoadIt())).
#ifdef KTR_FUZZ_MAIN
#define KTR_FUZZ_AT_START(expr) [[maybe_unused]] static const bool kAtStart = ((expr), true);
#else
#define KTR_FUZZ_AT_START(expr)
#endif

#define KTR_FUZZ_TARGET(name)                                             \
  namespace fuzz {                                                        \
  int name(const std::uint8_t* data, std::size_t size);                   \
  [[maybe_unused]] static const bool kListed_##name = List(#name, &name); \
  }                                                                       \
  KTR_FUZZ_ENTRY_POINT(name)                                              \
  int fuzz::name(const std::uint8_t* data, std::size_t size)
