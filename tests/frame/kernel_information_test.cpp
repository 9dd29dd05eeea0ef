// Every answer of the device information interface.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/engine.h"
#include "support/fixture.h"

namespace {

using engine::Component;

// Calls one string-returning member through a member pointer, checks that it answers S_OK and
// returns the text. The "unset" seed makes a member that never writes fail, even where the
// expected text is empty.
std::string Text(host::HRESULT (host::IKernelInformation::*member)(std::string*),
                 host::IKernelInformation& info) {
  std::string out = "unset";
  EXPECT_EQ((info.*member)(&out), host::S_OK);
  return out;
}

// Members are initialized in declaration order, and info is taken from c. So c must stay declared
// first and must outlive every use of info.
class KernelInformation : public ::testing::Test {
 protected:
  std::shared_ptr<Component> c = Component::LoadFile(Component::DefaultPath());
  host::IKernelInformation& info = c->info();
};

TEST_F(KernelInformation, FixedTexts) {
  using I = host::IKernelInformation;
  struct Case {
    host::HRESULT (I::*member)(std::string*);
    const char* expected;
  } cases[] = {
      {&I::ManufacturerName, "Brixmoor"},
      {&I::DeviceName, "Kelvra / KTR 520 / V1.03.00"},
      {&I::DeviceDescription, "Temperature (Head Mounted)"},
      {&I::ServerName, "QZVQMV_H11ca0102.dll"},
      {&I::GetLocalVersion, " 1.4.188.39"},
      {&I::ExternalHelpFile, ""},
  };
  for (const auto& k : cases) EXPECT_EQ(Text(k.member, info), k.expected);
  EXPECT_EQ(Text(&I::GetLocalVersion, info).size(), 11u);
}

TEST_F(KernelInformation, StandardMenuRoles) {
  // Ids 1 to 12 map to menu names, except 7, 8 and 10, which are empty. Id 0, id 13, negative ids
  // and both 32-bit extremes also answer S_OK with an empty name, so an unknown id is never an
  // error.
  const std::map<int, std::string> expected = {{1, "upload_variables"},
                                               {2, "root_menu_OFFLINE"},
                                               {3, "root_menu_ONLINE"},
                                               {4, "observe_menu"},
                                               {5, "trend_menu"},
                                               {6, "__QZV__status_display"},
                                               {7, ""},
                                               {8, ""},
                                               {9, "diagnosis_menu"},
                                               {10, ""},
                                               {11, "simulation_menu"},
                                               {12, "__QZV__connection_menu"},
                                               {0, ""},
                                               {13, ""},
                                               {-1, ""},
                                               {INT32_MIN, ""},
                                               {INT32_MAX, ""}};
  for (const auto& [id, name] : expected) {
    std::string out = "unset";
    EXPECT_EQ(info.StdMenuEntry(id, &out), host::S_OK);
    EXPECT_EQ(out, name) << "menu id " << id;
  }
}

TEST_F(KernelInformation, NoExtendedMenus) {
  // Any index, including negative and large ones, answers S_OK with an empty name.
  for (int index : {0, 1, -1, 1000}) {
    std::string out = "unset";
    EXPECT_EQ(info.ExtMenuEntry(index, &out), host::S_OK);
    EXPECT_EQ(out, "");
  }
  std::int32_t app = 77;
  std::string name = "keep name", description = "keep description";
  // The description call must leave all three outputs exactly as the caller seeded them.
  EXPECT_EQ(info.GetExtMenuDescription(3, &app, &name, &description), host::S_OK);
  EXPECT_EQ(app, 77);
  EXPECT_EQ(name, "keep name");
  EXPECT_EQ(description, "keep description");
}

TEST_F(KernelInformation, IconsArePicturesOfTheirSize) {
  struct Case {
    host::HRESULT (host::IKernelInformation::*member)(host::IPicture**);
    int size;
  } cases[] = {{&host::IKernelInformation::ManufacturerIcon, 32},
               {&host::IKernelInformation::DeviceIcon, 48}};
  // Each icon member is called twice, and the two pictures must be distinct objects. Both are
  // released at the end of the loop.
  for (const auto& k : cases) {
    host::IPicture* first = nullptr;
    host::IPicture* second = nullptr;
    ASSERT_EQ((info.*k.member)(&first), host::S_OK);
    ASSERT_EQ((info.*k.member)(&second), host::S_OK);
    EXPECT_NE(first, second) << "a new picture on every call";
    std::int32_t w = 0, h = 0, bpp = 0;
    first->Width(&w);
    first->Height(&h);
    first->BitsPerPixel(&bpp);
    EXPECT_EQ(w, k.size);
    EXPECT_EQ(h, k.size);
    EXPECT_EQ(bpp, 24);
    std::vector<std::uint8_t> px;
    ASSERT_EQ(first->Pixels(&px), host::S_OK);
    // At 24 bits per pixel each pixel takes three bytes. A 32-pixel icon therefore holds 32*32*3 =
    // 3072 bytes, and a 48-pixel one holds 6912.
    EXPECT_EQ(px.size(), static_cast<std::size_t>(k.size * k.size * 3));
    EXPECT_GT(std::set<std::uint8_t>(px.begin(), px.end()).size(), 2u) << "not a blank image";
    first->Release();
    second->Release();
  }
}

// ServerPath is the canonical folder of the loaded library, with no trailing slash.
TEST_F(KernelInformation, ServerPathIsTheLoadedLibrarysFolder) {
  std::string path = Text(&host::IKernelInformation::ServerPath, info);
  EXPECT_EQ(path, std::filesystem::canonical(Component::DefaultPath()).parent_path().string());
  EXPECT_NE(path.back(), '/');
}

// A copy of the library is loaded from a temporary folder. ServerPath must follow the copy's
// location, while ServerName stays the fixed .dll name even though the copy ends in .so.
TEST(KernelInformationMoved, ServerPathFollowsACopiedLibrary) {
  std::string dir = testsupport::MakeTempDir("ktr-copy");
  std::string copy = dir + "/QZVQMV_H11ca0102.so";
  std::filesystem::copy_file(Component::DefaultPath(), copy);
  {
    // The component lives only in this inner scope, so it is dropped before RemoveTree deletes the
    // folder it was loaded from.
    auto moved = Component::LoadFile(copy);
    std::string path = Text(&host::IKernelInformation::ServerPath, moved->info());
    EXPECT_EQ(path, std::filesystem::canonical(dir).string());
    EXPECT_EQ(Text(&host::IKernelInformation::ServerName, moved->info()), "QZVQMV_H11ca0102.dll");
  }
  testsupport::RemoveTree(dir);
}

}  // namespace
