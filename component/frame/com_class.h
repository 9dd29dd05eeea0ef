// Common shape of the two exported classes: one engine interface, the empty default
// interface, error details, reference counting.
#pragma once

#include "frame/identity.h"
#include "frame/runtime.h"

namespace ktr::frame {

template <class EngineInterface>
class ComClass : public EngineInterface, public ErrorSourceImpl, private RefCounted {
 public:
  ComClass(const host::GUID& defaultIid, const host::GUID& engineIid)
      : defaultIid_(defaultIid), engineIid_(engineIid) {}

  host::HRESULT QueryInterface(const host::GUID& iid, void** out) override {
    // The default interface declares nothing of its own: it is answered by the object's
    // primary face.
    void* primary = static_cast<EngineInterface*>(this);
    return Answer(iid, out,
                  {{&host::IID_IUnknown, primary},
                   {&defaultIid_, primary},
                   {&engineIid_, primary},
                   {&host::IID_IErrorSource, static_cast<host::IErrorSource*>(this)}});
  }
  std::uint32_t AddRef() override { return AddRefImpl(); }
  std::uint32_t Release() override { return ReleaseImpl(); }

 private:
  host::GUID defaultIid_;
  host::GUID engineIid_;
};

// Creates a new object of the class with that id (reference count 1), or nullptr.
host::IUnknown* CreateObject(const host::GUID& clsid);
host::IUnknown* NewKernelInformation();
host::IUnknown* NewDDDataModel();

}  // namespace ktr::frame
