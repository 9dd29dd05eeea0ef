#include "cli/locks.h"

#include "cli/messages.h"
#include "engine/dataset.h"

namespace hartdd {

namespace {

constexpr const char* kOfflineLock = "__QZVsingleStorage_write_protect_offline";
constexpr const char* kOfflineKey = "__QZVsingleStorage_KeyCode_Edit_offline";
constexpr const char* kOnlineLock = "write_protect";
constexpr const char* kOnlineKey = "KeyCode_Edit";

bool Is(const engine::Engine& e, const std::string& name, std::int32_t value) {
  const host::Variant v = e.GetValue(name);
  return !v.IsEmpty() && v.IsNumeric() && v.AsDouble() == value;
}

// Whether `name` could be written with the lock `lock` open: asked of the description with the
// lock's value 0 for a moment.
// Whether `name` is read-only in the online mode `mode` with the lock's value `value`, asked of
// the description for a moment.
bool Writable(engine::Engine& e, const std::string& name, std::int32_t mode,
              const std::string& lock, std::int32_t value) {
  const host::Variant oldMode = e.GetValue("__QZV__OnlineMode");
  const host::Variant oldLock = e.GetValue(lock);
  e.SetValue("__QZV__OnlineMode", host::Variant(mode));
  e.SetValue(lock, host::Variant(value));
  const auto d = e.DescribeVariable(name);
  e.SetValue(lock, oldLock);
  e.SetValue("__QZV__OnlineMode", oldMode);
  return d && d->writable;
}

}  // namespace

std::string WayPastLock(engine::Engine& e, const std::string& name, const std::string& file,
                        const std::string& address) {
  if (!engine::IsVariable(e, name)) return "";
  const bool online = !address.empty();
  const std::string lock = online ? kOnlineLock : kOfflineLock;
  const std::int32_t mode = online ? 1 : 0;
  if (!Is(e, lock, 1) || Writable(e, name, mode, lock, 1) || !Writable(e, name, mode, lock, 0)) {
    return "";
  }
  if (online) {
    return Say(
        "the transmitter is write protected; release it with its key code: hartdd set %s "
        "--device %s %s=<key code>",
        {file, address, kOnlineKey});
  }
  return Say(
      "the data set is write protected; release it with its key code: hartdd set %s "
      "%s=<key code>",
      {file, kOfflineKey});
}

}  // namespace hartdd
