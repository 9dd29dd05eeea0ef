// Which transmitter a data set belongs to, and whether a download may go into the one that is
// connected: the identity commands 0 and 13 report, compared with what the component describes
// and with the transmitter the data set records.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/codec.h"
#include "engine/engine.h"
#include "engine/wording.h"

namespace engine {

// Sends commands 0 and 13 and returns what they report; the data set's values are left as
// they are. Nullopt with the reason in *error when a command fails.
std::optional<TransmitterIdentity> IdentifyTransmitter(Engine& engine, DeviceLink& device,
                                                       std::string* error);

// The identity the data set's values hold (after an upload: the transmitter just read).
TransmitterIdentity IdentityInValues(const Engine& engine);

// "manufacturer 17 (Brixmoor), device type 202 (KTR520), device revision 2, device id 1,
// tag "KTR520"".
std::string DescribeIdentity(Engine& engine, const TransmitterIdentity& id);
// The same, worded for a host that speaks other languages.
Wording IdentityWording(Engine& engine, const TransmitterIdentity& id);

struct IdentityCheck {
  // Another manufacturer or device type, or a device revision the component does not
  // describe: the data set cannot go into this transmitter.
  std::string refused;
  // Another device id or tag than the data set records: only on purpose (a replacement).
  std::string otherTransmitter;
};
IdentityCheck CheckIdentity(Engine& engine, const TransmitterIdentity& connected);
// The same check worded for a host that speaks other languages: nullopt where the check above
// says "".
struct WordedIdentityCheck {
  std::optional<Wording> refused;
  std::optional<Wording> otherTransmitter;
};
WordedIdentityCheck CheckIdentityWorded(Engine& engine, const TransmitterIdentity& connected);

// The record's form in a data set file, and back (nullopt with the reason in *why when a
// member is missing or of the wrong kind).
nlohmann::ordered_json IdentityToJson(const TransmitterIdentity& id);
std::optional<TransmitterIdentity> IdentityFromJson(const nlohmann::ordered_json& j,
                                                    std::string* why);

}  // namespace engine
