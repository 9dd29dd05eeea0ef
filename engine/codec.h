// The engine's HART frame codec: carries out a command the component describes by building the
// request frame from the description and the run's values, exchanging it over a frame link,
// and decoding the reply back into the values.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "hart/wire.h"
#include "link/frame_link.h"

namespace engine {

// Packed ASCII, independent of any description: `chars` characters (a multiple of 4) in
// chars * 3 / 4 bytes; decoding drops the trailing blanks.
inline hart::Bytes PackAscii(const std::string& text, std::size_t chars) {
  return hart::PackAscii(text, chars);
}
inline std::string UnpackAscii(const hart::Bytes& bytes) {
  return hart::TrimBlanks(hart::UnpackAscii(bytes.data(), bytes.size()));
}

// A description the codec cannot turn into bytes, or bytes it cannot turn into values.
class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How one variable goes on the wire, from its type description.
struct FieldType {
  std::int32_t code = -1;  // type code of the variable
  std::size_t bytes = 0;   // bytes on the wire
  std::size_t chars = 0;   // characters, for packed ASCII
};

// Field by field, in frame order. `typeOf` gives the wire type of a referenced variable.
using TypeLookup = std::function<FieldType(const std::string& variable)>;
hart::Bytes EncodeFields(const DataItemListObj& items, ValueAccess& values,
                         const TypeLookup& typeOf);
// The values of the items, in frame order; raises CodecError when the bytes do not hold them.
std::vector<std::pair<std::string, Variant>> DecodeFields(const DataItemListObj& items,
                                                          const hart::Bytes& bytes,
                                                          const TypeLookup& typeOf);

struct HartLinkOptions {
  std::uint8_t pollingAddress = 0;  // where command 0 is sent as a short frame
  bool primaryMaster = true;
};

class HartDeviceLink : public DeviceLink {
 public:
  // Step statuses besides the device's own error response codes (1 to 255).
  static constexpr int kCommunicationError = 256;  // no reply, malformed reply, link failure
  static constexpr int kRequestError = 257;        // the request could not be built

  HartDeviceLink(Engine& engine, std::shared_ptr<hartlink::FrameLink> link,
                 HartLinkOptions options = {});

  // 0 for success and warnings; the response code for an error reply; kCommunicationError or
  // kRequestError otherwise. `response_code` and `device_status` are stored from every reply;
  // the data of a reply is written only when all of it decodes.
  int Transact(const CommandObj& command, ValueAccess& values) override;

  // Why the last command failed, "" after a success.
  const std::string& LastError() const { return lastError_; }
  // The long address learnt from the last identification.
  const std::optional<hart::Bytes>& Address() const { return address_; }

  // How a variable goes on the wire, from its type description (kept once asked for); raises
  // CodecError for a type that cannot.
  FieldType TypeOf(const std::string& variable);

 private:
  int Fail(int status, std::string why);
  std::optional<hart::Frame> Exchange(const hart::Frame& request, std::string& why);
  bool Identify();
  void Learn(std::uint8_t command, const hart::Bytes& body);

  Engine& engine_;
  std::shared_ptr<hartlink::FrameLink> link_;
  HartLinkOptions options_;
  std::optional<hart::Bytes> address_;
  std::map<std::string, FieldType> types_;
  std::string lastError_;
};

}  // namespace engine
