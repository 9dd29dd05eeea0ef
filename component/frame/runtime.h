// The library's own runtime: object and lock counts, a reference-counted base for the
// objects it hands out, and the boundary that turns a raised error into a result code.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>

#include "host/com.h"
#include "host/errors.h"
#include "host/interfaces.h"

namespace ktr::frame {

std::atomic<long>& LiveObjects();
std::atomic<long>& ServerLocks();

// Last error raised on this thread through the boundary; cleared at every boundary entry.
void ClearError();
void SetError(host::HRESULT number, const std::string& source, const std::string& description);
bool LastError(host::ErrorInfo* out);

inline constexpr const char* kLibrarySource = "QZVQMV_H11ca0102";

// Runs f; any error it raises becomes a failure result with its details kept. Nothing
// thrown crosses the library boundary.
template <class F>
host::HRESULT Boundary(F&& f) noexcept {
  ClearError();
  try {
    f();
    return host::S_OK;
  } catch (const host::HostError& e) {
    host::HRESULT hr = e.number() < 0 ? e.number() : host::E_FAIL;
    SetError(hr, e.source(), e.description());
    return hr;
  } catch (const std::bad_alloc&) {
    SetError(host::E_OUTOFMEMORY, kLibrarySource, "Out of memory");
    return host::E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    SetError(host::E_FAIL, kLibrarySource, e.what());
    return host::E_FAIL;
  } catch (...) {
    SetError(host::E_FAIL, kLibrarySource, "Unexpected failure");
    return host::E_FAIL;
  }
}

// Reference counting shared by every object of the library. Alive objects keep the library
// loaded (DllCanUnloadNow).
class RefCounted {
 public:
  RefCounted() { LiveObjects().fetch_add(1); }
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  virtual ~RefCounted() { LiveObjects().fetch_sub(1); }

 protected:
  std::uint32_t AddRefImpl() { return ++refs_; }
  std::uint32_t ReleaseImpl() {
    std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // One interface an object offers: its id and the pointer handed out for it.
  struct Face {
    const host::GUID* iid;
    void* pointer;
  };
  // Answers QueryInterface from the faces the object offers, adding a reference on success.
  host::HRESULT Answer(const host::GUID& iid, void** out, std::initializer_list<Face> faces) {
    if (!out) return host::E_POINTER;
    *out = nullptr;
    for (const auto& f : faces) {
      if (*f.iid == iid) {
        *out = f.pointer;
        AddRefImpl();
        return host::S_OK;
      }
    }
    return host::E_NOINTERFACE;
  }

 private:
  std::atomic<std::uint32_t> refs_{1};
};

// The error details of the last failed call, offered by every object of the library.
class ErrorSourceImpl : public host::IErrorSource {
 public:
  host::HRESULT GetErrorInfo(host::ErrorInfo* out) override {
    if (!out) return host::E_POINTER;
    return LastError(out) ? host::S_OK : host::S_FALSE;
  }

 protected:
  ~ErrorSourceImpl() = default;
};

}  // namespace ktr::frame
