// Loading a component library the way any host does: find the file (directly or through the
// registry file), dlopen it, get the class factory and query the engine interfaces.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/engine.h"
#include "host/registry_file.h"

namespace engine {

namespace {

// Class ids of the two objects LoadFile creates from every library it loads.
constexpr host::GUID kClsidKernelInformation{
    0x541021D8, 0xA082, 0x47DD, {0xA2, 0xD5, 0x44, 0x33, 0x24, 0xD5, 0x47, 0xC6}};
constexpr host::GUID kClsidDDDataModel{
    0x87C242F9, 0xDFE2, 0x46F2, {0x9A, 0x62, 0x18, 0x95, 0x9D, 0xA9, 0xD7, 0xBA}};

// Formats the HRESULT as 0x and eight upper-case hex digits, e.g. 255 gives 0x000000FF; the eleven
// characters fit the buffer.
std::string Hex(host::HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

// Looks the symbol up in the loaded library and casts it to the expected function type; a missing
// symbol raises EngineError naming the file.
template <class Fn>
Fn Symbol(void* handle, const char* name, const std::string& path) {
  void* sym = ::dlsym(handle, name);
  if (!sym) throw EngineError(path + ": not a component library (no " + name + ")");
  return reinterpret_cast<Fn>(sym);
}

// Asks the library for a class factory, creates one instance through it and releases the factory
// at once; the returned object carries the reference the caller must Release. A failed HRESULT or
// a null pointer at either step raises EngineError carrying the HRESULT.
template <class Iface>
Iface* CreateObject(host::DllGetClassObjectFn getClassObject, const host::GUID& clsid,
                    const host::GUID& iid, const std::string& what) {
  void* factoryPtr = nullptr;
  host::HRESULT hr = getClassObject(clsid, host::IID_IClassFactory, &factoryPtr);
  if (host::Failed(hr) || !factoryPtr) {
    throw EngineError("the component offers no class " + what + " (" + Hex(hr) + ")", hr);
  }
  auto* factory = static_cast<host::IClassFactory*>(factoryPtr);
  void* object = nullptr;
  hr = factory->CreateInstance(nullptr, iid, &object);
  factory->Release();
  if (host::Failed(hr) || !object) {
    throw EngineError(
        "the component's " + what + " does not offer the engine interface (" + Hex(hr) + ")", hr);
  }
  return static_cast<Iface*>(object);
}

// An empty path means the host's default registry file.
std::string RegistryPathOr(const std::string& path) {
  return path.empty() ? host::registry::DefaultPath() : path;
}

// An unreadable or malformed registry file raises EngineError here, whereas FindComponent passes
// over it.
std::vector<host::registry::Entry> LoadRegistry(const std::string& path) {
  std::string error;
  auto entries = host::registry::Load(path, &error);
  if (!entries) throw EngineError("cannot read the registry: " + error);
  return *entries;
}

}  // namespace

std::string Component::DefaultPath() {
  // A non-empty $HARTDD_COMPONENT wins over the path fixed at build time; an empty value counts as
  // unset.
  if (const char* p = std::getenv("HARTDD_COMPONENT"); p && *p) return p;
  return KTR_COMPONENT_DEFAULT_PATH;
}

std::shared_ptr<Component> Component::LoadFile(const std::string& path) {
  if (path.empty()) throw EngineError("cannot load the component: no library path given");
  std::shared_ptr<Component> c(new Component());
  c->path_ = path;
  // A file named without a folder is the file in the current folder when there is one there
  // (dlopen alone would search the library path for it).
  // A FIFO or a device named here would block dlopen or feed it without end.
  struct stat st {};
  // A failing stat is not an error here: a missing file is left for dlopen to report.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    throw EngineError("cannot load the component " + path + ": " + host::NotAFile(st.st_mode));
  }
  std::error_code ec;
  // The error_code form makes a failing check give false instead of throwing; e.g. "x.so" present
  // in the current folder becomes "./x.so".
  const std::string file =
      path.find('/') == std::string::npos && std::filesystem::is_regular_file(path, ec)
          ? "./" + path
          : path;
  // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than at a later
  // call; RTLD_LOCAL keeps the library's symbols out of lookups for libraries loaded later.
  c->handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!c->handle_) {
    const char* err = ::dlerror();
    throw EngineError("cannot load the component " + path + ": " + (err ? err : "unknown error"));
  }
  // Both objects are created at load, so a library lacking either class fails LoadFile.
  auto getClassObject = Symbol<host::DllGetClassObjectFn>(c->handle_, "DllGetClassObject", path);
  c->info_ = CreateObject<host::IKernelInformation>(
      getClassObject, kClsidKernelInformation, host::IID_IKernelInformation, "KernelInformation");
  c->model_ = CreateObject<host::IDDDataModel>(getClassObject, kClsidDDDataModel,
                                               host::IID_IDDDataModel, "DDDataModel");
  return c;
}

std::shared_ptr<Component> Component::LoadByClassId(const host::GUID& clsid,
                                                    const std::string& registryPath) {
  const auto entries = LoadRegistry(RegistryPathOr(registryPath));
  // The class is looked up under its ToString form; a missing or empty server value counts as not
  // registered.
  auto file = host::registry::Value(entries, "CLSID\\" + clsid.ToString() + "\\InprocServer32");
  if (!file || file->empty()) {
    throw EngineError("class " + clsid.ToString() + " is not registered");
  }
  return LoadFile(*file);
}

std::shared_ptr<Component> Component::LoadByProgId(const std::string& progId,
                                                   const std::string& registryPath) {
  const auto entries = LoadRegistry(RegistryPathOr(registryPath));
  auto clsidText = host::registry::Value(entries, progId + "\\CLSID");
  if (!clsidText) throw EngineError("program id " + progId + " is not registered");
  // The text is parsed and written out again with ToString, so the class key is built in the same
  // form LoadByClassId uses.
  auto clsid = host::GUID::Parse(*clsidText);
  if (!clsid) throw EngineError("program id " + progId + " has a malformed class id");
  auto file = host::registry::Value(entries, "CLSID\\" + clsid->ToString() + "\\InprocServer32");
  if (!file || file->empty()) throw EngineError("class " + *clsidText + " is not registered");
  return LoadFile(*file);
}

Component::~Component() {
  // Both interfaces are released before DllCanUnloadNow is asked, so their own references no
  // longer count as live objects.
  if (info_) info_->Release();
  if (model_) model_->Release();
  if (handle_) {
    // A library without DllCanUnloadNow is always closed.
    auto canUnload = reinterpret_cast<host::DllCanUnloadNowFn>(::dlsym(handle_, "DllCanUnloadNow"));
    // A library with live objects stays loaded: their code must outlive them.
    if (!canUnload || canUnload() == host::S_OK) ::dlclose(handle_);
  }
}

// Each export is looked up on every call; a missing one raises EngineError instead of returning an
// HRESULT.
host::HRESULT Component::RegisterServer() {
  return Symbol<host::DllRegisterServerFn>(handle_, "DllRegisterServer", path_)();
}
host::HRESULT Component::UnregisterServer() {
  return Symbol<host::DllUnregisterServerFn>(handle_, "DllUnregisterServer", path_)();
}
host::HRESULT Component::CanUnloadNow() {
  return Symbol<host::DllCanUnloadNowFn>(handle_, "DllCanUnloadNow", path_)();
}
host::HRESULT Component::GetClassObject(const host::GUID& clsid, const host::GUID& iid,
                                        void** out) {
  return Symbol<host::DllGetClassObjectFn>(handle_, "DllGetClassObject", path_)(clsid, iid, out);
}

// Builds "WHAT failed: SOURCE: DESCRIPTION (0x...)" when the object offers IErrorSource and its
// GetErrorInfo returns S_OK, otherwise "WHAT failed (0x...)"; a null object is allowed, and the
// queried interface is released before returning.
std::string Component::Describe(host::IUnknown* object, host::HRESULT hr, const std::string& what) {
  std::string text = what + " failed";
  void* p = nullptr;
  if (object && host::Succeeded(object->QueryInterface(host::IID_IErrorSource, &p)) && p) {
    auto* source = static_cast<host::IErrorSource*>(p);
    host::ErrorInfo info;
    if (source->GetErrorInfo(&info) == host::S_OK) {
      text += ": " + info.source + ": " + info.description;
    }
    source->Release();
  }
  return text + " (" + Hex(hr) + ")";
}

}  // namespace engine
