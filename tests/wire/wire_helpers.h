// Small helpers of the wire tests: talk to the simulated transmitter frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/ktr520.h"
#include "engine/engine.h"
#include "hart/wire.h"

namespace wiretest {

using hart::Bytes;

// The factory transmitter's long address, as a primary master sends it.
inline Bytes FactoryAddress() { return hart::LongAddress(17, 202, 1); }

struct Answer {
  bool answered = false;
  std::uint8_t code = 0;
  std::uint8_t status = 0;
  Bytes data;
};

inline Answer Parse(const Bytes& reply) {
  Answer a;
  if (reply.empty()) return a;
  auto f = hart::ParseFrame(reply);
  EXPECT_TRUE(f.has_value()) << "the transmitter sent a broken frame";
  if (!f || f->body.size() < 2) return a;
  a.answered = true;
  a.code = f->body[0];
  a.status = f->body[1];
  a.data.assign(f->body.begin() + 2, f->body.end());
  return a;
}

// A request to the factory address (long), or to another address (long or short).
inline Answer Ask(hart::FieldDevice& d, std::uint8_t command, const Bytes& data = {},
                  const Bytes& address = FactoryAddress()) {
  hart::Frame f;
  f.delimiter = static_cast<std::uint8_t>(address.size() == 5 ? 0x82 : 0x02);
  f.address = address;
  f.command = command;
  f.body = data;
  return Parse(d.Handle(hart::BuildFrame(f)));
}

inline Bytes Be(std::uint32_t value, std::size_t size) {
  Bytes b;
  hart::AppendUnsigned(b, value, size);
  return b;
}
inline Bytes FloatBytes(float f) { return Be(hart::FloatBits(f), 4); }
inline Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Command 145 for a parameter: index, unit byte, value bytes.
inline Answer WriteParam(device::Ktr520& d, int index, std::uint8_t unit, const Bytes& value) {
  return Ask(d, 145, Cat({static_cast<std::uint8_t>(index), unit}, value));
}

inline void Unlock(device::Ktr520& d) {
  ASSERT_EQ(WriteParam(d, 150, 251, Be(738, 2)).code, 0);
  ASSERT_FALSE(d.WriteProtected());
}

// The data set itself as the values a command reads and writes.
class DataSet : public engine::ValueAccess {
 public:
  explicit DataSet(engine::Engine& e) : e_(e) {}
  engine::Variant Get(const std::string& name) override { return e_.GetValue(name); }
  void Set(const std::string& name, const engine::Variant& value) override {
    e_.SetValue(name, value);
  }

 private:
  engine::Engine& e_;
};

}  // namespace wiretest
