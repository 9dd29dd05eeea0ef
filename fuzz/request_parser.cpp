// The simulated transmitter's request parser, per command of the component: any request data
// (and now and then any bytes at all) gets a whole reply frame or silence, an error reply
// carries no data, a reply it calls a success decodes by the component's description of the
// command, and a write goes round: the values the engine decodes from the reply encode to a
// request that the transmitter accepts and answers with the same values again.
#include <algorithm>
#include <string>

#include "device/ktr520.h"
#include "fuzz/wire_support.h"
#include "link/frame_link.h"

namespace {

KTR_FUZZ_AT_START(fuzz::WireEngine())

// Hands the engine the transmitter's reply to the input's request in place of its own.
class ReplayLink : public hartlink::FrameLink {
 public:
  explicit ReplayLink(std::shared_ptr<device::Ktr520> d) : device_(std::move(d)) {}
  std::optional<hart::Bytes> replay;
  hart::Bytes Exchange(const hart::Bytes& request) override {
    if (replay) return *replay;
    return device_->Handle(request);
  }

 private:
  std::shared_ptr<device::Ktr520> device_;
};

// Addressed as the engine addresses it: command 0 to polling address 0, the rest to the
// factory transmitter's long address.
hart::Bytes Request(std::uint8_t command, const hart::Bytes& data) {
  hart::Frame f;
  f.delimiter = command == 0 ? hart::kStx : hart::kLongAddressBit | hart::kStx;
  f.address = command == 0 ? hart::ShortAddress(0) : hart::LongAddress(17, 202, 1);
  f.command = command;
  f.body = data;
  return hart::BuildFrame(f);
}

// The input's request, as the engine decodes the transmitter's reply to it.
struct Outcome {
  bool success = false;
  fuzz::ValueMap values;
};

Outcome Ask(engine::Engine& e, device::Ktr520& d, const std::shared_ptr<ReplayLink>& link,
            engine::HartDeviceLink& hart, const std::string& command, std::uint8_t number,
            const hart::Bytes& data) {
  Outcome out;
  const hart::Bytes reply = d.Handle(Request(number, data));
  if (reply.empty()) {
    if (number == 11) return out;  // another transmitter's tag: silence is the answer
    fuzz::Fail("the transmitter ignored a request to its own address");
  }
  const hart::Frame f = fuzz::CheckReply(reply, number);
  if (f.body[0] != 0) return out;
  // Commands that select a parameter are described for the index the request names.
  if (!data.empty()) {
    const host::Variant index(static_cast<std::int32_t>(data[0]));
    if (number == 144) e.SetValue("variable_array_index_read", index);
    if (number == 145) e.SetValue("variable_array_index_write", index);
  }
  const auto description = e.DescribeCommand(command);
  out.values.values = e.Values();
  link->replay = reply;
  const int status = hart.Transact(*description, out.values);
  link->replay.reset();
  if (status == engine::HartDeviceLink::kRequestError) return out;  // nothing to compare with
  if (status != 0) {
    fuzz::Fail(command + ": the transmitter's success reply does not decode: " + hart.LastError());
  }
  out.success = true;
  return out;
}

}  // namespace

KTR_FUZZ_TARGET(request_parser) {
  fuzz::Reader r(data, size);
  engine::Engine& e = fuzz::WireEngine();
  const fuzz::EmptyDataSet empty;
  const auto& names = fuzz::CommandNames();
  const std::string command = names[r.Below(static_cast<std::uint32_t>(names.size()))];
  auto device = std::make_shared<device::Ktr520>();
  if (r.Bool()) {
    device->SetNumber("KeyCode_Edit", device::kUnlockCode);
    device->SetNumber("write_protect", 0);
  }
  if (r.Below(16) == 0) {  // any bytes at all: a reply or silence, never a crash
    const hart::Bytes reply = device->Handle(r.Rest());
    if (!reply.empty()) {
      if (!hart::ParseFrame(reply)) fuzz::Fail("the transmitter sent a broken frame");
    }
    return 0;
  }

  const auto description = e.DescribeCommand(command);
  if (!description->number) return 0;
  const auto number = static_cast<std::uint8_t>(*description->number);
  auto link = std::make_shared<ReplayLink>(device);
  engine::HartDeviceLink hart(e, link);
  fuzz::ValueMap identity;
  if (hart.Transact(*e.DescribeCommand(names.front()), identity) != 0) {
    fuzz::Fail("identification failed: " + hart.LastError());
  }

  hart::Bytes request = r.Rest();
  request.resize(std::min<std::size_t>(request.size(), 255));  // what a frame can carry
  const Outcome first = Ask(e, *device, link, hart, command, number, request);
  if (!first.success) return 0;

  // Round trip: only where the reply carries every value of the request (the writes).
  const auto current = e.DescribeCommand(command);
  const auto* transaction = fuzz::FirstTransaction(*current);
  if (!transaction || !transaction->request || number == 0 || number == 11) return 0;
  const auto asked = fuzz::ItemNames(transaction->request.get());
  const auto answered = fuzz::ItemNames(transaction->reply.get());
  for (const auto& name : asked) {
    if (std::find(answered.begin(), answered.end(), name) == answered.end()) return 0;
  }
  const engine::TypeLookup typeOf = [&](const std::string& name) { return hart.TypeOf(name); };
  fuzz::ValueMap firstValues = first.values;
  hart::Bytes again;
  try {
    again = engine::EncodeFields(*transaction->request, firstValues, typeOf);
  } catch (const engine::CodecError& err) {
    fuzz::Fail(command + ": decoded values do not encode: " + err.what());
  }
  const Outcome second = Ask(e, *device, link, hart, command, number, again);
  if (!second.success) fuzz::Fail(command + ": the transmitter refused its own echo");
  fuzz::ValueMap secondValues = second.values;
  if (engine::EncodeFields(*transaction->request, secondValues, typeOf) != again) {
    fuzz::Fail(command + ": encode, decode, encode changed the request bytes");
  }
  return 0;
}
