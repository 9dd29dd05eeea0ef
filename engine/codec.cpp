/*
 * Turns command descriptions into HART request bodies and reply bodies back into named values, and
 * drives a device link that sends them. Layout gives each data item a byte offset, and
 * EncodeFields and DecodeFields both reuse it so the two directions agree on positions and shared
 * bit fields. HartDeviceLink::Transact encodes the request, picks a short or long address,
 * identifying the device with command 0 when a long address is first needed, then exchanges and
 * checks the frame, maps the response code through the command's list and stores the decoded
 * values.
 */
#include "engine/codec.h"

#include <bit>
#include <cmath>

#include "hart/status.h"

namespace engine {

namespace {

using hart::Bytes;

// Response code types of a command description.
constexpr std::int32_t kSuccessType = 0;
// A response code of this type still counts as success; Transact keeps its text in lastError_ as a
// warning.
constexpr std::int32_t kWarningType = 2;

// Kind 1 items refer to a variable and take its name; constants (kind 0) and other kinds have no
// name.
std::string ItemName(const DataItemObj& item) {
  if (item.kind != 1) return {};
  if (!item.ref) throw CodecError("a data item refers to nothing");
  return item.RefName();
}

// Number of zero bits below the mask: mask 0x30 gives 4.
int MaskShift(std::uint32_t mask) { return std::countr_zero(mask); }

// Integer of `bytes` bytes from a value; unsigned fields also take the negative 16-bit
// numbers the engine's integers hold for values above 32767.
std::uint32_t IntegerField(const std::string& name, const Variant& v, std::size_t bytes,
                           bool isSigned) {
  // An empty value passes this check and goes on to AsDouble; any other non-number is rejected.
  if (!v.IsEmpty() && !v.IsNumeric()) throw CodecError(name + ": the value is not a number");
  const double d = v.AsDouble();
  // 2 to the power of 8 times bytes: 256 for one byte, 65536 for two.
  const double span = std::ldexp(1.0, static_cast<int>(8 * bytes));
  // One-byte unsigned takes 0..255, two-byte unsigned takes -32768..65535 so negative engine
  // integers can pass, and signed one-byte takes -128..127.
  const double lo = isSigned || bytes >= 2 ? -span / 2 : 0;
  const double hi = isSigned ? span / 2 : span;
  // NaN, infinities and fractions are refused as well as values out of range.
  if (!std::isfinite(d) || d != std::floor(d) || d < lo || d >= hi) {
    throw CodecError(name + ": " + FormatVariant(v) + " does not fit " + std::to_string(bytes) +
                     " byte(s)");
  }
  const auto i = static_cast<std::int64_t>(d);
  // Negatives wrap into two's complement: -1 in two bytes becomes 65535, and in one signed byte
  // 255.
  return static_cast<std::uint32_t>(i < 0 ? i + static_cast<std::int64_t>(span) : i);
}

// Appends the wire form of one value of type t; every failure becomes a CodecError naming the
// field.
void AppendValue(Bytes& out, const std::string& name, const FieldType& t, const Variant& v) {
  switch (t.code) {
    case kFloat: {
      std::uint32_t bits;
      if (v.type() == Variant::Type::Float) {
        // the stored single-precision pattern as it is: a double would quiet a HART NaN
        bits = hart::FloatBits(v.AsFloat());
      } else if (!v.IsEmpty() && !v.IsNumeric()) {
        throw CodecError(name + ": the value is not a number");
      } else {
        const double d = v.AsDouble();
        // A NaN from a double becomes the fixed kNotANumberBits pattern instead of whatever the
        // float cast would give.
        bits = std::isnan(d) ? hart::kNotANumberBits : hart::FloatBits(static_cast<float>(d));
      }
      // Floats go on the wire as their four-byte IEEE bit pattern.
      hart::AppendUnsigned(out, bits, 4);
      return;
    }
    case kSigned:
      hart::AppendUnsigned(out, IntegerField(name, v, t.bytes, true), t.bytes);
      return;
    case kUnsigned:
    case kEnumerated:
    case kBitEnumerated:
      hart::AppendUnsigned(out, IntegerField(name, v, t.bytes, false), t.bytes);
      return;
    case kPackedAscii: {
      if (!v.IsEmpty() && v.type() != Variant::Type::String) {
        throw CodecError(name + ": the value is not a text");
      }
      try {
        // An empty value packs as empty text; PackAscii's std::invalid_argument is rethrown below
        // with the field name added.
        const Bytes packed = hart::PackAscii(v.IsEmpty() ? "" : v.AsString(), t.chars);
        out.insert(out.end(), packed.begin(), packed.end());
      } catch (const std::invalid_argument& e) {
        throw CodecError(name + ": " + e.what());
      }
      return;
    }
    case kDate: {
      if (v.IsEmpty()) {
        // An empty date is sent as three zero bytes.
        out.insert(out.end(), {0, 0, 0});
        return;
      }
      if (v.type() != Variant::Type::Date) throw CodecError(name + ": the value is not a date");
      const host::Date& d = v.AsDate();
      // Byte order is day, month, then year counted from 1900.
      out.insert(out.end(), {d.day, d.month, d.yearSince1900});
      return;
    }
    default:
      throw CodecError(name + ": type code " + std::to_string(t.code) + " cannot go on the wire");
  }
}

Variant ReadValue(const std::string& name, const FieldType& t, const std::uint8_t* p) {
  switch (t.code) {
    case kFloat:
      return Variant(hart::BitsFloat(hart::ReadUnsigned(p, 4)));
    case kSigned: {
      const std::uint32_t u = hart::ReadUnsigned(p, t.bytes);
      const std::int64_t span = std::int64_t{1} << (8 * t.bytes);
      // Sign extension: two bytes 0xFFFE read as 65534, which is at least 32768, so it becomes
      // 65534 - 65536 = -2.
      const std::int64_t s = u >= span / 2 ? static_cast<std::int64_t>(u) - span : u;
      return Variant(static_cast<std::int32_t>(s));
    }
    case kUnsigned:
    case kEnumerated:
    case kBitEnumerated: {
      const std::uint32_t u = hart::ReadUnsigned(p, t.bytes);
      // Unsigned values above the int32 range come back as doubles so they keep their value.
      if (u > 0x7FFFFFFFu) return Variant(static_cast<double>(u));
      return Variant(static_cast<std::int32_t>(u));
    }
    case kPackedAscii:
      // Packed text is unpacked from t.bytes bytes and its blank padding trimmed.
      return Variant(hart::TrimBlanks(hart::UnpackAscii(p, t.bytes)));
    case kDate:
      return Variant(host::Date{p[0], p[1], p[2]});
    default:
      throw CodecError(name + ": type code " + std::to_string(t.code) + " cannot go on the wire");
  }
}

// Walks the items in frame order, giving each its byte offset; items with a mask share one
// byte as long as their masks do not overlap.
template <class Visit>
std::size_t Layout(const DataItemListObj& items, const TypeLookup& typeOf, Visit visit) {
  // Offset of the next byte; a shared bit byte is only passed once it is closed.
  std::size_t at = 0;
  std::uint32_t sharedMasks = 0;  // masks already placed in the current shared byte
  for (const auto& item : items.items) {
    // Only the low eight bits of a mask count, since bit fields live within one byte.
    const auto mask = static_cast<std::uint32_t>(item->mask) & 0xFF;
    if (item->kind == 1 && mask != 0) {
      // A new shared byte starts when none is open or the mask overlaps one already placed: masks
      // 0xF0 then 0x0F share one byte, and a further 0x0F moves on to the next.
      if (sharedMasks == 0 || (sharedMasks & mask) != 0) {
        if (sharedMasks != 0) ++at;  // the previous shared byte is full
        sharedMasks = 0;
      }
      visit(*item, ItemName(*item), FieldType{kUnsigned, 1, 0}, at, mask);
      sharedMasks |= mask;
      continue;
    }
    // A whole-byte item closes any open shared byte before taking its own offset.
    if (sharedMasks != 0) {
      ++at;
      sharedMasks = 0;
    }
    if (item->kind == 0) {
      // A constant item takes exactly one byte, whatever its value.
      visit(*item, std::string(), FieldType{kUnsigned, 1, 0}, at, 0u);
      at += 1;
      continue;
    }
    const std::string name = ItemName(*item);
    const FieldType t = typeOf(name);
    visit(*item, name, t, at, 0u);
    at += t.bytes;
  }
  // A bit byte still open at the end counts toward the total length.
  if (sharedMasks != 0) ++at;
  return at;
}

}  // namespace

// Builds the body in offset order; bit items OR their shifted value into the byte at their offset.
Bytes EncodeFields(const DataItemListObj& items, ValueAccess& values, const TypeLookup& typeOf) {
  Bytes out;
  Layout(items, typeOf,
         [&](const DataItemObj& item, const std::string& name, const FieldType& t, std::size_t at,
             std::uint32_t mask) {
           // Each visit must find the body exactly as long as its offset, or one byte shorter for
           // a shared bit byte.
           if (out.size() < at) throw CodecError("internal layout error");
           if (item.kind == 0) {
             // Only the low byte of a constant is written.
             out.push_back(static_cast<std::uint8_t>(item.constant & 0xFF));
             return;
           }
           if (mask != 0) {
             // The first bit item of a byte opens it with zero so the OR below starts clean.
             if (out.size() == at) out.push_back(0);
             const std::uint32_t v = IntegerField(name, values.Get(name), 1, false);
             // Value 3 under mask 0x30 gives 0x30; value 4 gives 0x40, which falls outside the
             // mask and is refused.
             const std::uint32_t placed = v << MaskShift(mask);
             if ((placed & ~mask) != 0) {
               throw CodecError(name + ": " + std::to_string(v) + " does not fit its bit mask");
             }
             out[at] = static_cast<std::uint8_t>(out[at] | placed);
             return;
           }
           AppendValue(out, name, t, values.Get(name));
         });
  return out;
}

std::vector<std::pair<std::string, Variant>> DecodeFields(const DataItemListObj& items,
                                                          const Bytes& bytes,
                                                          const TypeLookup& typeOf) {
  std::vector<std::pair<std::string, Variant>> out;
  // A first pass with an empty visitor only measures the length, so the second pass never reads
  // past the end.
  const std::size_t need = Layout(
      items, typeOf,
      [](const DataItemObj&, const std::string&, const FieldType&, std::size_t, std::uint32_t) {});
  if (bytes.size() < need) {
    throw CodecError("reply holds " + std::to_string(bytes.size()) + " byte(s), its description " +
                     std::to_string(need));
  }
  Layout(items, typeOf,
         [&](const DataItemObj& item, const std::string& name, const FieldType& t, std::size_t at,
             std::uint32_t mask) {
           if (item.kind == 0) {
             // A constant byte that differs from the description rejects the whole reply.
             if (bytes[at] != static_cast<std::uint8_t>(item.constant & 0xFF)) {
               throw CodecError("constant field " + std::to_string(at) + " holds " +
                                std::to_string(bytes[at]) + ", expected " +
                                std::to_string(item.constant & 0xFF));
             }
             return;
           }
           if (mask != 0) {
             out.emplace_back(
                 name, Variant(static_cast<std::int32_t>((bytes[at] & mask) >> MaskShift(mask))));
             return;
           }
           out.emplace_back(name, ReadValue(name, t, bytes.data() + at));
         });
  return out;
}

// ------------------------------------------------------------------ the device link

HartDeviceLink::HartDeviceLink(Engine& engine, std::shared_ptr<hartlink::FrameLink> link,
                               HartLinkOptions options)
    : engine_(engine), link_(std::move(link)), options_(options) {}

// The type is looked up once per name and cached in types_; later calls return the cached copy.
FieldType HartDeviceLink::TypeOf(const std::string& variable) {
  if (auto it = types_.find(variable); it != types_.end()) return it->second;
  // The codec's own look-ups are engine work, not calls the component asked for.
  Ptr<VariableObj> v;
  {
    // Recording stays quiet only inside this block, so the look-ups are not recorded as requested
    // calls.
    QuietRecording quiet(engine_.Recording());
    v = engine_.DescribeVariableType(variable);
    // Falls back to the variable description when the type description carries no type code.
    if (!v->typeInfo || !v->typeInfo->typeCode) v = engine_.DescribeVariable(variable);
  }
  if (!v->typeInfo || !v->typeInfo->typeCode) throw CodecError(variable + " has no type");
  FieldType t;
  t.code = *v->typeInfo->typeCode;
  const std::size_t size = v->typeInfo->size ? static_cast<std::size_t>(*v->typeInfo->size) : 0;
  switch (t.code) {
    case kFloat:
      t.bytes = 4;
      break;
    case kPackedAscii:
      // Packed ASCII size must be a positive multiple of 4 characters: 12 gives 9 bytes, 10 is
      // refused.
      if (size == 0 || size % 4 != 0) throw CodecError(variable + ": packed ASCII of bad size");
      t.chars = size;
      t.bytes = size / 4 * 3;
      break;
    case kDate:
      t.bytes = 3;
      break;
    case kSigned:
    case kUnsigned:
    case kEnumerated:
    case kBitEnumerated:
      // Integers take 1 to 4 bytes, matching what ReadUnsigned and AppendUnsigned handle here.
      if (size < 1 || size > 4) throw CodecError(variable + ": integer of bad size");
      t.bytes = size;
      break;
    default:
      throw CodecError(variable + ": type code " + std::to_string(t.code) +
                       " cannot go on the wire");
  }
  types_.emplace(variable, t);
  return t;
}

// Stores the message and returns the status unchanged, so callers can return Fail(...) directly.
int HartDeviceLink::Fail(int status, std::string why) {
  lastError_ = std::move(why);
  return status;
}

// Sends the built frame and accepts the reply only if it parses, is an ACK with the same address
// width, answers the same command, comes from the expected address and carries two status bytes;
// otherwise why explains the refusal.
std::optional<hart::Frame> HartDeviceLink::Exchange(const hart::Frame& request, std::string& why) {
  Bytes replyBytes;
  try {
    replyBytes = link_->Exchange(hart::BuildFrame(request));
  } catch (const std::exception& e) {
    why = e.what();
    return std::nullopt;
  }
  std::string error;
  auto reply = hart::ParseFrame(replyBytes, &error);
  if (!reply) {
    why = "malformed reply: " + error;
    return std::nullopt;
  }
  if (reply->FrameType() != hart::kAck || reply->IsLong() != request.IsLong()) {
    why = "malformed reply: unexpected delimiter";
    return std::nullopt;
  }
  if (reply->command != request.command) {
    why = "malformed reply: answers command " + std::to_string(reply->command);
    return std::nullopt;
  }
  // Transact sends command 11 to a long address built without the device's identity, so its reply
  // address is not compared.
  const bool broadcast = request.command == 11;
  const bool addressOk =
      request.IsLong()
          ? (broadcast || hart::SameDevice(reply->address, request.address))
          : (reply->address[0] & hart::kAddressMask) == (request.address[0] & hart::kAddressMask);
  if (!addressOk) {
    why = "malformed reply: from another address";
    return std::nullopt;
  }
  // Transact reads body[0] and body[1] unchecked, so fewer than two bytes must be refused here.
  if (reply->body.size() < 2) {
    why = "malformed reply: no status bytes";
    return std::nullopt;
  }
  return reply;
}

void HartDeviceLink::Learn(std::uint8_t command, const Bytes& body) {
  // Needs the two status bytes plus 12 more and the marker 254 at the first data byte before
  // taking the long address from data bytes 1, 2 and the three bytes at 9.
  if ((command == 0 || command == 11) && body.size() >= 2 + 12 && body[2] == 254) {
    const std::uint8_t* d = body.data() + 2;
    address_ = hart::LongAddress(d[1], d[2], hart::ReadUnsigned(d + 9, 3), options_.primaryMaster);
  }
  // A command 6 reply updates the polling address used for later short-frame requests.
  if (command == 6 && body.size() >= 3) options_.pollingAddress = body[2] & hart::kAddressMask;
}

// Sends command 0 to the polling address; on success Learn sets address_ from the reply, otherwise
// lastError_ says why.
bool HartDeviceLink::Identify() {
  hart::Frame f;
  f.delimiter = hart::kStx;
  f.address = hart::ShortAddress(options_.pollingAddress, options_.primaryMaster);
  f.command = 0;
  std::string why;
  auto reply = Exchange(f, why);
  // Only a response code of exactly 0 is accepted here, unlike Transact, which also accepts
  // warnings listed by the command.
  if (!reply || (reply->body[0] & hart::kCommunicationError) || reply->body[0] != 0) {
    if (!reply) {
      lastError_ = "identification failed: " + why;
    } else if (reply->body[0] & hart::kCommunicationError) {
      lastError_ = "identification failed: the device reports a communication error";
    } else {
      lastError_ = "identification failed: response code " + std::to_string(reply->body[0]);
    }
    return false;
  }
  Learn(0, reply->body);
  // The reply may lack the marker Learn needs, leaving address_ unset.
  if (!address_) lastError_ = "identification failed: no unique identifier in the reply";
  return address_.has_value();
}

// Returns 0 on success or warning, kRequestError before sending, kCommunicationError for link or
// frame trouble, or the device's response code when the command lists it as neither success nor
// warning.
int HartDeviceLink::Transact(const CommandObj& command, ValueAccess& values) {
  lastError_.clear();
  if (!command.number || *command.number < 0 || *command.number > 255) {
    return Fail(kRequestError, "the command has no HART number");
  }
  if (!command.transactions || command.transactions->items.empty()) {
    return Fail(kRequestError, "the command has no transaction");
  }
  const auto number = static_cast<std::uint8_t>(*command.number);
  // Only the first transaction of the command is used.
  const auto& transaction = *command.transactions->items.front();
  const TypeLookup typeOf = [this](const std::string& name) { return TypeOf(name); };

  hart::Frame request;
  request.command = number;
  try {
    if (transaction.request) request.body = EncodeFields(*transaction.request, values, typeOf);
  } catch (const std::exception& e) {
    return Fail(kRequestError, "command " + std::to_string(number) + ": " + e.what());
  }
  // The body length must fit in 255 bytes.
  if (request.body.size() > 255) return Fail(kRequestError, "request longer than 255 bytes");

  // Command 0 goes by short address, since the long address is what it reveals.
  if (number == 0) {
    request.delimiter = hart::kStx;
    request.address = hart::ShortAddress(options_.pollingAddress, options_.primaryMaster);
  } else {
    request.delimiter = hart::kLongAddressBit | hart::kStx;
    if (number == 11) {
      request.address = hart::LongAddress(0, 0, 0, options_.primaryMaster);
    } else {
      // Identify has already filled lastError_, so the status is returned without Fail.
      if (!address_ && !Identify()) return kCommunicationError;
      request.address = *address_;
    }
  }

  std::string why;
  const auto reply = Exchange(request, why);
  if (!reply) return Fail(kCommunicationError, "command " + std::to_string(number) + ": " + why);
  const std::uint8_t first = reply->body[0];
  const std::uint8_t status = reply->body[1];
  // A communication error in the first byte stores comm_status and device_status but no
  // response_code, and decodes nothing.
  if (first & hart::kCommunicationError) {
    values.Set("comm_status",
               Variant(static_cast<std::int32_t>(first & hart::kCommunicationErrorMask)));
    values.Set("device_status", Variant(static_cast<std::int32_t>(status)));
    return Fail(kCommunicationError,
                "command " + std::to_string(number) + ": the device reports a communication error");
  }
  values.Set("response_code", Variant(static_cast<std::int32_t>(first)));
  values.Set("device_status", Variant(static_cast<std::int32_t>(status)));

  // The command's own list says what the code means; a code it does not list is an error.
  std::int32_t type = first == 0 ? kSuccessType : -1;
  std::string text;
  if (command.responseCodes) {
    for (const auto& rc : command.responseCodes->items) {
      if (rc->value == first) {
        type = rc->type;
        // Takes the text before the first '|'; if several entries share the code, the last one
        // wins.
        text = rc->description.substr(0, rc->description.find('|'));
      }
    }
  }
  if (type != kSuccessType && type != kWarningType) {
    return Fail(first, "command " + std::to_string(number) + ": response code " +
                           std::to_string(first) + (text.empty() ? "" : " (" + text + ")"));
  }

  std::vector<std::pair<std::string, Variant>> decoded;
  try {
    // The whole body, status bytes included, is decoded, so description offsets count from the
    // first status byte.
    if (transaction.reply) decoded = DecodeFields(*transaction.reply, reply->body, typeOf);
  } catch (const std::exception& e) {
    return Fail(kCommunicationError,
                "command " + std::to_string(number) + ": malformed reply: " + e.what());
  }
  // Values are set in frame order, so a name that occurs twice keeps its later value.
  for (const auto& [name, value] : decoded) values.Set(name, value);
  // Learn runs only after a successful decode, so commands 0, 11 and 6 update the address from
  // accepted replies only.
  Learn(number, reply->body);
  // A warning keeps its text in lastError_ even though 0 is returned.
  if (!text.empty() && type == kWarningType) lastError_ = "warning: " + text;
  return 0;
}

}  // namespace engine
