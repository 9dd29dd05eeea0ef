// The library as a host meets it: its exports, class factories, interfaces and unload count.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "engine/engine.h"
#include "host/interfaces.h"

namespace {

// These are the class ids of the two creatable classes and the ids of their default interfaces.
// The tests below compare them against what the factories and the version block report.
const host::GUID kClsidKernelInformation{
    0x541021D8, 0xA082, 0x47DD, {0xA2, 0xD5, 0x44, 0x33, 0x24, 0xD5, 0x47, 0xC6}};
const host::GUID kClsidDDDataModel{
    0x87C242F9, 0xDFE2, 0x46F2, {0x9A, 0x62, 0x18, 0x95, 0x9D, 0xA9, 0xD7, 0xBA}};
const host::GUID kIidDefaultKernelInformation{
    0x7D1CA84E, 0xB855, 0x4307, {0xB1, 0x43, 0x49, 0xF7, 0x51, 0x6D, 0xFC, 0x9F}};
const host::GUID kIidDefaultDDDataModel{
    0xA61CC9FE, 0x47CC, 0x4560, {0xB3, 0x80, 0x84, 0xD3, 0x18, 0xBD, 0x98, 0xC0}};

// The library opened with dlopen, exactly as a host opens it.
class Library {
 public:
  // RTLD_NOW makes unresolved symbols fail at load time, and RTLD_LOCAL keeps the library's
  // symbols out of the global scope. A failed open throws with the dlerror text.
  Library() {
    handle_ = ::dlopen(engine::Component::DefaultPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(::dlerror());
    get_ = reinterpret_cast<host::DllGetClassObjectFn>(::dlsym(handle_, "DllGetClassObject"));
    canUnload_ = reinterpret_cast<host::DllCanUnloadNowFn>(::dlsym(handle_, "DllCanUnloadNow"));
  }
  // The library is closed on destruction, so every object and factory obtained from it must be
  // released before then.
  ~Library() { ::dlclose(handle_); }
  // Records a test failure instead of aborting when the library refuses a class. The caller owns
  // the returned reference and must release it.
  host::IClassFactory* Factory(const host::GUID& clsid) {
    void* out = nullptr;
    EXPECT_EQ(get_(clsid, host::IID_IClassFactory, &out), host::S_OK);
    return static_cast<host::IClassFactory*>(out);
  }
  host::HRESULT GetClassObject(const host::GUID& clsid, void** out) {
    return get_(clsid, host::IID_IClassFactory, out);
  }
  host::HRESULT CanUnloadNow() { return canUnload_(); }

 private:
  void* handle_;
  host::DllGetClassObjectFn get_;
  host::DllCanUnloadNowFn canUnload_;
};

// Runs nm -D --defined-only on the file and keeps the last blank-separated field of each line,
// which is the symbol name. If the pipe cannot be opened the set is empty, and the exact
// comparison below then fails.
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  std::set<std::string> out;
  std::string cmd = "nm -D --defined-only '" + path + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    auto pos = s.find_last_of(' ');
    if (pos != std::string::npos) out.insert(s.substr(pos + 1));
  }
  ::pclose(p);
  return out;
}

// The comparison is exact, so any additional exported symbol fails the test as surely as a missing
// one.
TEST(Library, ExportsExactlyTheFourEntryPoints) {
  EXPECT_EQ(DefinedDynamicSymbols(engine::Component::DefaultPath()),
            (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                   "DllUnregisterServer"}));
}

// Flipping the lowest bit of a known class id gives an id that no factory answers. The output is
// seeded with a non-null value, so the test can show it was set to null.
TEST(Library, UnknownClassIsNotAvailable) {
  Library lib;
  void* out = reinterpret_cast<void*>(1);
  host::GUID other = kClsidDDDataModel;
  other.data1 ^= 1;
  EXPECT_EQ(lib.GetClassObject(other, &out), host::CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
}

// One row per creatable class: its id, its default interface, the engine interface it must answer,
// and the other class's engine interface it must refuse.
struct ClassCase {
  const char* name;
  host::GUID clsid;
  host::GUID defaultIid;
  host::GUID engineIid;
  host::GUID otherEngineIid;
};

class ClassFactories : public ::testing::TestWithParam<ClassCase> {};

// Asking again for the engine interface must return the same pointer. The other class's interface
// must be refused with a nulled output, both through QueryInterface and through CreateInstance.
TEST_P(ClassFactories, ObjectsAnswerTheirEngineInterfaceAndRefuseTheOther) {
  const auto& c = GetParam();
  Library lib;
  host::IClassFactory* factory = lib.Factory(c.clsid);
  ASSERT_NE(factory, nullptr);

  void* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, c.engineIid, &object), host::S_OK);
  auto* unknown = static_cast<host::IUnknown*>(object);

  void* again = nullptr;
  EXPECT_EQ(unknown->QueryInterface(c.engineIid, &again), host::S_OK);
  EXPECT_EQ(again, object);
  static_cast<host::IUnknown*>(again)->Release();

  void* dflt = nullptr;
  EXPECT_EQ(unknown->QueryInterface(c.defaultIid, &dflt), host::S_OK);
  ASSERT_NE(dflt, nullptr);
  static_cast<host::IUnknown*>(dflt)->Release();

  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(unknown->QueryInterface(c.otherEngineIid, &other), host::E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);

  void* direct = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, c.otherEngineIid, &direct), host::E_NOINTERFACE);
  EXPECT_EQ(direct, nullptr);

  void* aggregated = nullptr;
  // Passing the object itself as the outer unknown asks for aggregation, which the factory
  // refuses.
  EXPECT_EQ(factory->CreateInstance(unknown, c.engineIid, &aggregated),
            host::CLASS_E_NOAGGREGATION);

  unknown->Release();
  factory->Release();
}

// The name generator labels each instance with its row's name field.
INSTANTIATE_TEST_SUITE_P(
    BothClasses, ClassFactories,
    ::testing::Values(ClassCase{"KernelInformation", kClsidKernelInformation,
                                kIidDefaultKernelInformation, host::IID_IKernelInformation,
                                host::IID_IDDDataModel},
                      ClassCase{"DDDataModel", kClsidDDDataModel, kIidDefaultDDDataModel,
                                host::IID_IDDDataModel, host::IID_IKernelInformation}),
    [](const auto& p) { return std::string(p.param.name); });

// CanUnloadNow answers S_OK only while no factory, object or server lock is alive. Traced: a fresh
// library gives S_OK, a held factory gives S_FALSE, and an object plus a lock gives S_FALSE. The
// lock alone still gives S_FALSE, and releasing the lock gives S_OK.
TEST(Library, UnloadIsAllowedOnlyWithoutObjectsAndLocks) {
  Library lib;
  EXPECT_EQ(lib.CanUnloadNow(), host::S_OK);

  host::IClassFactory* factory = lib.Factory(kClsidDDDataModel);
  // Holding the factory alone already blocks unloading.
  EXPECT_EQ(lib.CanUnloadNow(), host::S_FALSE);

  void* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, host::IID_IDDDataModel, &object), host::S_OK);
  EXPECT_EQ(factory->LockServer(true), host::S_OK);
  factory->Release();
  EXPECT_EQ(lib.CanUnloadNow(), host::S_FALSE);  // object and lock alive

  static_cast<host::IUnknown*>(object)->Release();
  EXPECT_EQ(lib.CanUnloadNow(), host::S_FALSE);  // the lock alone keeps it

  // A second factory releases a lock taken through the first one. This shows the lock count
  // belongs to the library, not to one factory.
  host::IClassFactory* again = lib.Factory(kClsidDDDataModel);
  EXPECT_EQ(again->LockServer(false), host::S_OK);
  again->Release();
  EXPECT_EQ(lib.CanUnloadNow(), host::S_OK);
}

// The factory also answers ILibraryInfo with the library's names, type-library numbers, version
// block and resources.
TEST(Library, FactoryReportsIdentityAndVersionBlock) {
  Library lib;
  host::IClassFactory* factory = lib.Factory(kClsidKernelInformation);
  void* p = nullptr;
  ASSERT_EQ(factory->QueryInterface(host::IID_ILibraryInfo, &p), host::S_OK);
  auto* info = static_cast<host::ILibraryInfo*>(p);
  host::LibraryInfo li;
  ASSERT_EQ(info->GetLibraryInfo(&li), host::S_OK);
  info->Release();
  factory->Release();

  EXPECT_EQ(li.name, "QZVQMV_H11ca0102");
  EXPECT_EQ(li.fileName, "QZVQMV_H11ca0102.dll");
  EXPECT_EQ(li.libid.ToString(), "{649E1805-6A81-40F1-BAF9-ACA8BC0F8B4B}");
  EXPECT_EQ(li.typeLibMajor, 1);
  EXPECT_EQ(li.typeLibMinor, 0);
  EXPECT_EQ(li.typeLibLocale, 0);
  EXPECT_EQ(li.description, "Kelvra / KTR 520 / V1.03.00");
  EXPECT_EQ(li.fileVersion, (std::array<std::uint16_t, 4>{1, 4, 188, 39}));
  EXPECT_EQ(li.productVersion, (std::array<std::uint16_t, 4>{1, 4, 0, 188}));
  // 0x0409 is the US English language id, and 0x04B0 is code page 1200, Unicode.
  EXPECT_EQ(li.versionLanguage, 0x0409);
  EXPECT_EQ(li.versionCodePage, 0x04B0);
  std::map<std::string, std::string> strings(li.versionStrings.begin(), li.versionStrings.end());
  EXPECT_EQ(strings["CompanyName"], "Brixmoor");
  EXPECT_EQ(strings["ProductName"], "Kelvra / KTR 520 / V1.03.00");
  EXPECT_EQ(strings["FileVersion"], "1.04.0188");
  EXPECT_EQ(strings["ProductVersion"], "1.4.188.39");
  EXPECT_EQ(strings["InternalName"], "QZVQMV_H11ca0102");
  EXPECT_EQ(strings["OriginalFilename"], "QZVQMV_H11ca0102.dll");
  // Presence is asserted first because operator[] on the map would insert an empty value and let
  // the next check pass anyway.
  ASSERT_TRUE(strings.count("OLESelfRegister"));
  EXPECT_EQ(strings["OLESelfRegister"], "");
  EXPECT_FALSE(strings["LegalCopyright"].empty());
  EXPECT_EQ(li.strings[1000], "BRIXMOOR");

  // 20 bytes: length 16 little-endian, then the default interface's id in binary layout.
  const std::vector<std::uint8_t> expected = {16,   0,    0,    0,    0x4E, 0xA8, 0x1C,
                                              0x7D, 0x55, 0xB8, 0x07, 0x43, 0xB1, 0x43,
                                              0x49, 0xF7, 0x51, 0x6D, 0xFC, 0x9F};
  EXPECT_EQ(li.resources["_IID_KERNELINFORMATION"], expected);
  // For the data-model resource, only the size and byte 4 are checked. Byte 4 is the first id
  // byte, 0xFE, which is the low byte of data1 0xA61CC9FE stored little-endian.
  ASSERT_EQ(li.resources["_IID_DDDATAMODEL"].size(), 20u);
  EXPECT_EQ(li.resources["_IID_DDDATAMODEL"][4], 0xFE);
}

}  // namespace
