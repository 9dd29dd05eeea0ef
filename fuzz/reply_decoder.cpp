// The engine's reply decoder, per command of the component: any reply (a well-formed frame with
// any response code, status and data, or any bytes at all) ends the step with a status the
// engine knows, writes reply data only when all of it decodes, and what it decodes goes round
// the codec unchanged (encode, decode, encode gives the same bytes).
#include <set>
#include <string>

#include "device/ktr520.h"
#include "fuzz/wire_support.h"
#include "link/frame_link.h"

namespace {

KTR_FUZZ_AT_START(fuzz::WireEngine())

// Identification goes to the simulated transmitter; every later request gets the input's
// reply.
class FuzzedLink : public hartlink::FrameLink {
 public:
  explicit FuzzedLink(fuzz::Reader& r) : r_(r), device_(std::make_shared<device::Ktr520>()) {}
  bool fuzzing = false;
  hart::Bytes Exchange(const hart::Bytes& request) override {
    if (!fuzzing) return device_->Handle(request);
    auto asked = hart::ParseFrame(request);
    if (!asked) fuzz::Fail("the engine sent a broken frame");
    if (r_.Below(8) == 0) return r_.Rest();  // any bytes at all
    hart::Frame reply;
    reply.delimiter = static_cast<std::uint8_t>((asked->delimiter & hart::kLongAddressBit) | 6);
    reply.address = asked->address;
    reply.command = asked->command;
    reply.body.push_back(r_.Below(4) == 0 ? r_.Byte() : 0);  // response code
    reply.body.push_back(r_.Byte());                         // device status
    const auto data = r_.Rest();
    reply.body.insert(reply.body.end(), data.begin(),
                      data.begin() + std::min<long>(253, data.size()));
    return hart::BuildFrame(reply);
  }

 private:
  fuzz::Reader& r_;
  std::shared_ptr<device::Ktr520> device_;
};

}  // namespace

KTR_FUZZ_TARGET(reply_decoder) {
  fuzz::Reader r(data, size);
  engine::Engine& e = fuzz::WireEngine();
  const fuzz::EmptyDataSet empty;
  const auto& names = fuzz::CommandNames();
  const std::string command = names[r.Below(static_cast<std::uint32_t>(names.size()))];
  e.SetValue("variable_array_index_read", host::Variant(static_cast<std::int32_t>(r.Byte())));
  e.SetValue("variable_array_index_write", host::Variant(static_cast<std::int32_t>(r.Byte())));

  engine::Ptr<engine::CommandObj> description;
  try {
    description = e.DescribeCommand(command);
  } catch (const engine::EngineError&) {
    return 0;  // a selection the component refuses to describe
  }
  auto link = std::make_shared<FuzzedLink>(r);
  engine::HartDeviceLink hart(e, link);
  fuzz::ValueMap identity;
  if (hart.Transact(*e.DescribeCommand(names.front()), identity) != 0) {
    fuzz::Fail("identification failed: " + hart.LastError());
  }
  link->fuzzing = true;

  fuzz::ValueMap values;
  values.values = {{"variable_array_index_read", e.GetValue("variable_array_index_read")},
                   {"variable_array_index_write", e.GetValue("variable_array_index_write")}};
  const auto before = values.values;
  const int status = hart.Transact(*description, values);
  if (status < 0 || status > engine::HartDeviceLink::kRequestError) {
    fuzz::Fail("unknown step status " + std::to_string(status));
  }
  if ((status == 0) != hart.LastError().empty() && hart.LastError().rfind("warning: ", 0) != 0) {
    fuzz::Fail("status and message disagree: " + hart.LastError());
  }

  const auto* transaction = fuzz::FirstTransaction(*description);
  if (status != 0) {
    // Only the status bytes may have been stored.
    static const std::set<std::string> kStatusVariables = {"response_code", "device_status",
                                                           "comm_status"};
    for (const auto& [name, value] : values.values) {
      if (!kStatusVariables.count(name) && !(before.count(name) && before.at(name) == value)) {
        fuzz::Fail(command + ": a failed step wrote " + name);
      }
    }
    return 0;
  }
  if (!transaction || !transaction->reply) return 0;

  const engine::TypeLookup typeOf = [&](const std::string& name) { return hart.TypeOf(name); };
  const hart::Bytes once = engine::EncodeFields(*transaction->reply, values, typeOf);
  fuzz::ValueMap decoded;
  for (auto& [name, value] : engine::DecodeFields(*transaction->reply, once, typeOf)) {
    decoded.Set(name, value);
  }
  const hart::Bytes twice = engine::EncodeFields(*transaction->reply, decoded, typeOf);
  if (once != twice) fuzz::Fail(command + ": encode, decode, encode changed the reply bytes");
  return 0;
}
