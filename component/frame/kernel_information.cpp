// Static facts about the device and this library.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

#include "frame/com_class.h"
#include "frame/icons.h"

namespace ktr::frame {

namespace {

// The standard menu roles, by role id 1 to 12.
constexpr const char* kStdMenus[] = {
    "upload_variables",
    "root_menu_OFFLINE",
    "root_menu_ONLINE",
    "observe_menu",
    "trend_menu",
    "__QZV__status_display",
    "",
    "",
    "diagnosis_menu",
    "",
    "simulation_menu",
    "__QZV__connection_menu",
};

// The help file shipped with the component; this device has none.
constexpr const char* kHelpFileName = "";

// The folder of the loaded library file, without a trailing separator (except "/").
std::string LoadedFolder() {
  // Calling dladdr on the address of this function finds the shared object that contains it, so
  // the folder is that of this library rather than of the host program.
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&LoadedFolder), &info) == 0 || !info.dli_fname) {
    throw host::HostError(host::E_FAIL, kLibrarySource, "The library's folder is unknown");
  }
  std::string path = info.dli_fname;
  // realpath resolves links and relative parts. When it fails, the name dladdr reported is used
  // unchanged.
  if (char* real = ::realpath(info.dli_fname, nullptr)) {
    path = real;
    ::free(real);
  }
  // For example, "/opt/lib/x.so" gives "/opt/lib", "/x.so" gives "/", and a bare "x.so" gives ".".
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A null out returns E_POINTER before Boundary, so that case leaves the thread's last error as it
// was. The copy itself runs inside Boundary, so a failed allocation becomes E_OUTOFMEMORY.
host::HRESULT Text(std::string* out, const std::string& value) {
  if (!out) return host::E_POINTER;
  return Boundary([&] { *out = value; });
}

class KernelInformation final : public ComClass<host::IKernelInformation> {
 public:
  KernelInformation() : ComClass(IID__KernelInformation, host::IID_IKernelInformation) {}

  host::HRESULT ManufacturerName(std::string* out) override { return Text(out, "Brixmoor"); }
  host::HRESULT DeviceName(std::string* out) override {
    return Text(out, "Kelvra / KTR 520 / V1.03.00");
  }
  host::HRESULT DeviceDescription(std::string* out) override {
    return Text(out, "Temperature (Head Mounted)");
  }
  host::HRESULT ServerName(std::string* out) override { return Text(out, kFileName); }
  // LoadedFolder throws HostError when the library cannot be located, and Boundary turns that into
  // E_FAIL with the description kept.
  host::HRESULT ServerPath(std::string* out) override {
    if (!out) return host::E_POINTER;
    return Boundary([&] { *out = LoadedFolder(); });
  }
  host::HRESULT GetLocalVersion(std::string* out) override { return Text(out, " 1.4.188.39"); }
  host::HRESULT ManufacturerIcon(host::IPicture** out) override {
    return Icon(out, kManufacturerIconId);
  }
  host::HRESULT DeviceIcon(host::IPicture** out) override { return Icon(out, kDeviceIconId); }
  // Because the help file name is empty, the result is an empty string and LoadedFolder is never
  // called.
  host::HRESULT ExternalHelpFile(std::string* out) override {
    if (!out) return host::E_POINTER;
    return Boundary([&] {
      const std::string name = kHelpFileName;
      *out = name.empty() ? std::string() : LoadedFolder() + "\\" + name;
    });
  }
  host::HRESULT StdMenuEntry(std::int32_t MenuId, std::string* out) override {
    // Role ids 1 to 12 index kStdMenus one-based. Any other id, and roles 7, 8 and 10, give an
    // empty string.
    return Text(out, MenuId >= 1 && MenuId <= 12 ? kStdMenus[MenuId - 1] : "");
  }
  host::HRESULT ExtMenuEntry(std::int32_t, std::string* out) override { return Text(out, ""); }
  host::HRESULT GetExtMenuDescription(std::int32_t, std::int32_t*, std::string*,
                                      std::string*) override {
    // No extended menus: the outputs stay exactly as the caller passed them.
    ClearError();
    return host::S_OK;
  }

 private:
  // A null out is refused. Otherwise *out gets a new picture holding one reference for the caller,
  // or nullptr with S_OK for an unknown id.
  static host::HRESULT Icon(host::IPicture** out, int id) {
    if (!out) return host::E_POINTER;
    return Boundary([&] { *out = LoadIconPicture(id); });
  }
};

}  // namespace

// The cast selects the IKernelInformation base, so the returned IUnknown pointer is that of the
// primary interface.
host::IUnknown* NewKernelInformation() {
  return static_cast<host::IKernelInformation*>(new KernelInformation());
}

}  // namespace ktr::frame
