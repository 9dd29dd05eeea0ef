/*
 * Keeps the process-wide counts of live objects and server locks, and a per-thread record of the
 * last error, which Boundary sets and GetErrorInfo reads.
 */
#include "frame/runtime.h"

namespace ktr::frame {

std::atomic<long>& LiveObjects() {
  static std::atomic<long> count{0};
  return count;
}

std::atomic<long>& ServerLocks() {
  static std::atomic<long> count{0};
  return count;
}

namespace {
struct ThreadError {
  bool set = false;
  host::ErrorInfo info;
};
// Being thread_local, an error raised on one thread is never reported to a caller on another.
thread_local ThreadError tError;
}  // namespace

void ClearError() { tError.set = false; }

void SetError(host::HRESULT number, const std::string& source, const std::string& description) {
  tError.set = true;
  tError.info = {number, source, description};
}

// out must not be null. It is left untouched when no error is recorded, and false is returned.
bool LastError(host::ErrorInfo* out) {
  if (!tError.set) return false;
  *out = tError.info;
  return true;
}

}  // namespace ktr::frame
