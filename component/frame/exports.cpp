// The four entry points of the library and the class factory behind DllGetClassObject.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "frame/com_class.h"
#include "host/interface_version.h"
#include "host/registry_file.h"

namespace ktr::frame {

// Only these two class ids create anything. Any other id yields nullptr, which CreateInstance
// reports as CLASS_E_CLASSNOTAVAILABLE.
host::IUnknown* CreateObject(const host::GUID& clsid) {
  if (clsid == CLSID_KernelInformation) return NewKernelInformation();
  if (clsid == CLSID_DDDataModel) return NewDDDataModel();
  return nullptr;
}

namespace {

// Each factory makes objects of the one class id it was built with.
class ClassFactory final : public host::IClassFactory,
                           public host::ILibraryInfo,
                           public ErrorSourceImpl,
                           private RefCounted {
 public:
  explicit ClassFactory(const host::GUID& clsid) : clsid_(clsid) {}

  host::HRESULT QueryInterface(const host::GUID& iid, void** out) override {
    void* primary = static_cast<host::IClassFactory*>(this);
    return Answer(iid, out,
                  {{&host::IID_IUnknown, primary},
                   {&host::IID_IClassFactory, primary},
                   {&host::IID_ILibraryInfo, static_cast<host::ILibraryInfo*>(this)},
                   {&host::IID_IErrorSource, static_cast<host::IErrorSource*>(this)}});
  }
  std::uint32_t AddRef() override { return AddRefImpl(); }
  std::uint32_t Release() override { return ReleaseImpl(); }

  // out is cleared first so every failure leaves it null, and any outer object is refused. Per
  // CreateObject's reference count of 1, releasing after QueryInterface leaves the caller only the
  // reference QueryInterface added, or frees the object if QueryInterface failed.
  host::HRESULT CreateInstance(host::IUnknown* outer, const host::GUID& iid, void** out) override {
    if (!out) return host::E_POINTER;
    *out = nullptr;
    if (outer) return host::CLASS_E_NOAGGREGATION;
    host::IUnknown* object = nullptr;
    host::HRESULT hr = Boundary([&] { object = CreateObject(clsid_); });
    if (host::Failed(hr)) return hr;
    if (!object) return host::CLASS_E_CLASSNOTAVAILABLE;
    hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  // An unlock when no lock is held is ignored, so the count does not drop below zero.
  host::HRESULT LockServer(bool lock) override {
    if (lock) {
      ServerLocks().fetch_add(1);
    } else if (ServerLocks().load() > 0) {
      ServerLocks().fetch_sub(1);
    }
    return host::S_OK;
  }
  host::HRESULT GetLibraryInfo(host::LibraryInfo* out) override {
    if (!out) return host::E_POINTER;
    return Boundary([&] { *out = MakeLibraryInfo(); });
  }

 private:
  host::GUID clsid_;
};

// dladdr on a function of this library yields the file the library was loaded from. realpath makes
// that path absolute with links resolved, and the dladdr name is kept if realpath fails.
std::string LibraryFile() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&LibraryFile), &info) == 0 || !info.dli_fname) {
    throw host::HostError(host::SELFREG_E_CLASS, kLibrarySource, "The library file is unknown");
  }
  std::string path = info.dli_fname;
  if (char* real = ::realpath(info.dli_fname, nullptr)) {
    path = real;
    ::free(real);
  }
  return path;
}

// For example, a class named Model gives kLibraryName followed by ".Model".
std::string ProgId(const ClassIdentity& c) { return std::string(kLibraryName) + "." + c.className; }

// Everything registration writes, as (key, value name, value).
std::vector<host::registry::Entry> RegistrationEntries(const std::string& file) {
  std::vector<host::registry::Entry> e;
  const std::string libid = LIBID_Library.ToString();
  // The folder is the path before the last slash, so /opt/lib/x.so gives /opt/lib. A file directly
  // under the root gives an empty string, which is replaced by /.
  std::string folder = file.substr(0, file.find_last_of('/'));
  if (folder.empty()) folder = "/";
  // Eight entries per class: the class id key with its server file, threading model, ProgID, type
  // library and version, plus the ProgID key pointing back to the class id.
  for (const auto& c : kClasses) {
    const std::string clsid = "CLSID\\" + c.clsid.ToString();
    e.push_back({clsid, "@", c.className});
    e.push_back({clsid + "\\InprocServer32", "@", file});
    e.push_back({clsid + "\\InprocServer32", "ThreadingModel", "Apartment"});
    e.push_back({clsid + "\\ProgID", "@", ProgId(c)});
    e.push_back({clsid + "\\TypeLib", "@", libid});
    e.push_back({clsid + "\\Version", "@", host::kInterfaceVersion});
    e.push_back({ProgId(c), "@", c.className});
    e.push_back({ProgId(c) + "\\CLSID", "@", c.clsid.ToString()});
  }
  // Each class's default interface is marshalled through the type-library marshaler and tied to
  // the same type library.
  for (const auto& c : kClasses) {
    const std::string iface = "Interface\\" + c.defaultIid.ToString();
    e.push_back({iface, "@", c.defaultInterfaceName});
    e.push_back({iface + "\\ProxyStubClsid32", "@", CLSID_TypeLibMarshaler.ToString()});
    e.push_back({iface + "\\TypeLib", "@", libid});
    e.push_back({iface + "\\TypeLib", "Version", host::kInterfaceVersion});
  }
  const std::string typelib = "TypeLib\\" + libid + "\\" + host::kInterfaceVersion;
  e.push_back({typelib, "@", kLibraryName});
  e.push_back({typelib + "\\0\\win32", "@", file});
  e.push_back({typelib + "\\FLAGS", "@", "0"});
  e.push_back({typelib + "\\HELPDIR", "@", folder});
  return e;
}

// Slots match on key and value name only, so whatever value a slot held is replaced when
// registration writes that slot.
bool SameValueSlot(const host::registry::Entry& a, const host::registry::Entry& b) {
  return a.key == b.key && a.name == b.name;
}

// Both directions first remove every slot this library writes. Registering then appends fresh
// entries, so repeated registration replaces rather than duplicates, and unregistering leaves
// other entries in the file.
host::HRESULT UpdateRegistry(bool add) {
  return Boundary([&] {
    const std::string file = LibraryFile();
    // The path is checked before the registry file is opened, so an unrecordable path changes
    // nothing.
    if (!host::registry::ValidField(file)) {
      throw host::HostError(host::SELFREG_E_CLASS, kLibrarySource,
                            "The library path cannot be recorded: " + file);
    }
    const auto ours = RegistrationEntries(file);
    std::string error;
    bool ok = host::registry::Update(
        host::registry::DefaultPath(),
        [&](std::vector<host::registry::Entry>& entries) {
          std::erase_if(entries, [&](const host::registry::Entry& e) {
            for (const auto& o : ours)
              if (SameValueSlot(e, o)) return true;
            return false;
          });
          if (add) entries.insert(entries.end(), ours.begin(), ours.end());
        },
        &error);
    // The message Update reported becomes the error detail.
    if (!ok) throw host::HostError(host::SELFREG_E_CLASS, kLibrarySource, error);
  });
}

}  // namespace

}  // namespace ktr::frame

extern "C" {

// Unknown class ids are refused before a factory is allocated. The factory's own reference is
// released after QueryInterface, leaving the caller only the one it asked for.
__attribute__((visibility("default"))) host::HRESULT DllGetClassObject(const host::GUID& clsid,
                                                                       const host::GUID& iid,
                                                                       void** out) {
  using namespace ktr::frame;
  if (!out) return host::E_POINTER;
  *out = nullptr;
  if (!(clsid == CLSID_KernelInformation) && !(clsid == CLSID_DDDataModel)) {
    return host::CLASS_E_CLASSNOTAVAILABLE;
  }
  ClassFactory* factory = nullptr;
  host::HRESULT hr = Boundary([&] { factory = new ClassFactory(clsid); });
  if (host::Failed(hr)) return hr;
  hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

// Unloading is allowed only when no object is alive and no LockServer lock is held.
__attribute__((visibility("default"))) host::HRESULT DllCanUnloadNow() {
  using namespace ktr::frame;
  return LiveObjects().load() == 0 && ServerLocks().load() == 0 ? host::S_OK : host::S_FALSE;
}

// Registering and unregistering differ only in whether entries are appended after the removal.
__attribute__((visibility("default"))) host::HRESULT DllRegisterServer() {
  return ktr::frame::UpdateRegistry(true);
}

__attribute__((visibility("default"))) host::HRESULT DllUnregisterServer() {
  return ktr::frame::UpdateRegistry(false);
}

}  // extern "C"
