// The small in-process component model shared by hosts and components: 16-byte GUIDs, 32-bit
// result codes, the reference-counted base interface and the class factory.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace host {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);
// Any non-negative code is success, so S_FALSE counts as success. The failure codes are negative
// because their top bit is set.
inline constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
inline constexpr bool Failed(HRESULT hr) { return hr < 0; }

// The defaulted equality compares all four fields, so two ids are equal only when every byte
// matches.
struct GUID {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
  friend bool operator==(const GUID&, const GUID&) = default;

  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
  std::string ToString() const {
    // 38 characters plus the terminating zero.
    char buf[39];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(data1), static_cast<unsigned>(data2),
                  static_cast<unsigned>(data3), data4[0], data4[1], data4[2], data4[3], data4[4],
                  data4[5], data4[6], data4[7]);
    return buf;
  }
  // The 16 bytes in the standard binary layout (first three fields little-endian).
  std::array<std::uint8_t, 16> Bytes() const {
    std::array<std::uint8_t, 16> b{};
    // data1 = 0x12345678 gives the bytes 78 56 34 12, and data4 is copied in its own order.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) b[4 + i] = static_cast<std::uint8_t>(data2 >> (8 * i));
    for (int i = 0; i < 2; ++i) b[6 + i] = static_cast<std::uint8_t>(data3 >> (8 * i));
    for (int i = 0; i < 8; ++i) b[8 + i] = data4[i];
    return b;
  }
  // Parses the braced form (case-insensitive); nullopt for anything else.
  static std::optional<GUID> Parse(const std::string& s) {
    // The braced form is exactly 38 characters: "{", 32 hex digits with four dashes, and "}".
    if (s.size() != 38 || s.front() != '{' || s.back() != '}') return std::nullopt;
    // Reads len hex digits starting at pos into out, most significant first. Any other character
    // fails the whole parse.
    auto hex = [&](std::size_t pos, std::size_t len, std::uint64_t& out) {
      out = 0;
      for (std::size_t i = pos; i < pos + len; ++i) {
        char c = s[i];
        int v = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (v < 0) return false;
        out = (out << 4) | static_cast<std::uint64_t>(v);
      }
      return true;
    };
    // The dashes must sit at 9, 14, 19 and 24, right after the 8-, 4-, 4- and 4-digit groups.
    if (s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-') return std::nullopt;
    GUID g;
    std::uint64_t v;
    if (!hex(1, 8, v)) return std::nullopt;
    g.data1 = static_cast<std::uint32_t>(v);
    if (!hex(10, 4, v)) return std::nullopt;
    g.data2 = static_cast<std::uint16_t>(v);
    if (!hex(15, 4, v)) return std::nullopt;
    g.data3 = static_cast<std::uint16_t>(v);
    // The start of each two-digit byte of data4: two in the fourth group and six in the fifth,
    // skipping the dash at 24.
    const std::size_t pos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
      if (!hex(pos[i], 2, v)) return std::nullopt;
      g.data4[i] = static_cast<std::uint8_t>(v);
    }
    return g;
  }
};

struct IUnknown {
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  // The destructor is protected and non-virtual, so an object is freed through Release and never
  // by delete on an interface pointer.
  ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// Signatures of the four library exports.
using DllGetClassObjectFn = HRESULT (*)(const GUID& clsid, const GUID& iid, void** out);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

inline constexpr GUID IID_IUnknown{
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID IID_IClassFactory{
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

}  // namespace host
