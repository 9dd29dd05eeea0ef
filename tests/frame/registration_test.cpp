// Self-registration into the registry file, and loading by class id or program id from it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/engine.h"
#include "host/registry_file.h"
#include "support/fixture.h"

namespace {

using engine::Component;

// Each test gets its own temporary directory, and the registry path reaches the code under test
// only through the HARTDD_REGISTRY environment variable, which SetUp sets and TearDown removes.
class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempDir("ktr-registry");
    // SetUp does not create the "sub" directory. Tests that preload a file make it themselves,
    // while the class-id test registers without it and still expects S_OK.
    path_ = dir_ + "/sub/registry";
    ::setenv("HARTDD_REGISTRY", path_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("HARTDD_REGISTRY");
    testsupport::RemoveTree(dir_);
  }
  std::string dir_, path_;
};

// A line belonging to some other library, in the file's tab-separated layout of key, value name
// and data. It must survive this library's register and unregister unchanged.
const char* kForeign = "CLSID\\{00000000-1111-2222-3333-444444444444}\tThreadingModel\tBoth\n";

TEST_F(Registration, RegisterThenUnregisterLeavesNoKeyOfTheLibrary) {
  std::filesystem::create_directories(dir_ + "/sub");
  testsupport::WriteFile(path_, kForeign);
  auto c = Component::LoadFile(Component::DefaultPath());
  ASSERT_EQ(c->RegisterServer(), host::S_OK);

  std::string text = testsupport::ReadFile(path_);
  const std::string so = std::filesystem::canonical(Component::DefaultPath()).string();
  // Each needle is a key, value name and data prefix that registration must write. The value name
  // "@" marks a key's default value.
  for (const char* needle :
       {"CLSID\\{541021D8-A082-47DD-A2D5-443324D547C6}\\InprocServer32\t@\t",
        "CLSID\\{87C242F9-DFE2-46F2-9A62-18959DA9D7BA}\\InprocServer32\tThreadingModel\tApartment",
        "QZVQMV_H11ca0102.KernelInformation\\CLSID\t@\t{541021D8-A082-47DD-A2D5-443324D547C6}",
        "QZVQMV_H11ca0102.DDDataModel\\CLSID\t@\t{87C242F9-DFE2-46F2-9A62-18959DA9D7BA}",
        "Interface\\{7D1CA84E-B855-4307-B143-49F7516DFC9F}\t@\t_KernelInformation",
        "Interface\\{A61CC9FE-47CC-4560-B380-84D318BD98C0}\t@\t_DDDataModel",
        "TypeLib\\{649E1805-6A81-40F1-BAF9-ACA8BC0F8B4B}\\1.0\t@\tQZVQMV_H11ca0102",
        "TypeLib\\{649E1805-6A81-40F1-BAF9-ACA8BC0F8B4B}\\1.0\\0\\win32\t@\t"}) {
    EXPECT_NE(text.find(needle), std::string::npos) << needle;
  }
  // The server path is written as the canonical path of the loaded library, so links in the
  // default path do not change what is stored.
  EXPECT_NE(text.find(so), std::string::npos);

  // Registering twice writes each value once.
  ASSERT_EQ(c->RegisterServer(), host::S_OK);
  // A second registration must leave the file byte for byte as it was, not append duplicates.
  EXPECT_EQ(testsupport::ReadFile(path_), text);

  ASSERT_EQ(c->UnregisterServer(), host::S_OK);
  std::string after = testsupport::ReadFile(path_);
  // The class ids, interface ids, type library id and program-id prefix must all be gone, not just
  // the exact lines checked above.
  for (const char* id :
       {"541021D8", "87C242F9", "7D1CA84E", "A61CC9FE", "649E1805", "QZVQMV_H11ca0102"}) {
    EXPECT_EQ(after.find(id), std::string::npos) << id;
  }
  EXPECT_NE(after.find(kForeign), std::string::npos) << "other libraries' keys stay";
}

TEST_F(Registration, HostFindsTheLibraryByClassIdAndProgramId) {
  {
    auto c = Component::LoadFile(Component::DefaultPath());
    ASSERT_EQ(c->RegisterServer(), host::S_OK);
  }
  auto byProg = Component::LoadByProgId("QZVQMV_H11ca0102.DDDataModel");
  std::string name;
  EXPECT_EQ(byProg->info().ManufacturerName(&name), host::S_OK);
  EXPECT_EQ(name, "Brixmoor");
  auto byId =
      Component::LoadByClassId(*host::GUID::Parse("{541021d8-a082-47dd-a2d5-443324d547c6}"));
  EXPECT_EQ(byId->path(), std::filesystem::canonical(Component::DefaultPath()).string());

  byId->UnregisterServer();
  // Once unregistered, the program id no longer resolves, and loading throws instead of returning
  // an empty pointer.
  EXPECT_THROW(Component::LoadByProgId("QZVQMV_H11ca0102.DDDataModel"), engine::EngineError);
}

TEST_F(Registration, MalformedRegistryIsLeftAsItWasAndRegistrationFails) {
  std::filesystem::create_directories(dir_ + "/sub");
  // A line without tabs cannot be parsed. Registration must fail and leave the file untouched, and
  // nothing can be loaded from it.
  const std::string bad = "this line has no tabs\n";
  testsupport::WriteFile(path_, bad);
  auto c = Component::LoadFile(Component::DefaultPath());
  EXPECT_TRUE(host::Failed(c->RegisterServer()));
  EXPECT_EQ(testsupport::ReadFile(path_), bad);
  EXPECT_THROW(Component::LoadByProgId("QZVQMV_H11ca0102.DDDataModel"), engine::EngineError);
}

TEST(RegistryFile, ParseAndFormatRoundTrip) {
  // An empty data field is a valid entry and must come back unchanged from Format then Parse.
  std::vector<host::registry::Entry> entries = {{"A\\B", "@", "x y"}, {"A\\B", "Name", ""}};
  auto parsed = host::registry::Parse(host::registry::Format(entries));
  EXPECT_TRUE(parsed.error.empty());
  EXPECT_EQ(parsed.entries, entries);
  // Each rejected line has a fault of its own: only two fields, an empty key, an empty value name,
  // or four fields.
  for (const char* bad : {"a\tb\n", "\tb\tc\n", "a\t\tc\n", "a\tb\tc\td\n"}) {
    EXPECT_FALSE(host::registry::Parse(bad).error.empty()) << bad;
  }
}

}  // namespace
