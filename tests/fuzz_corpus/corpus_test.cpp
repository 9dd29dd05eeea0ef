// Every fuzz target runs each input of its committed corpus (the seeds, and the inputs that
// once failed and were fixed) as a plain test, with the compiler and sanitizers of this build.
// A target stops the process on a broken property, as a crash would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace {

namespace fs = std::filesystem;

fs::path Corpora() { return fs::path(KTR_SOURCE_DIR) / "fuzz" / "corpus"; }

std::vector<std::string> TargetNames() {
  std::vector<std::string> names;
  for (const auto& [name, entry] : fuzz::Targets()) names.push_back(name);
  return names;
}

class FuzzCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzCorpus, EveryInputRunsCleanly) {
  const fs::path dir = Corpora() / GetParam();
  ASSERT_TRUE(fs::is_directory(dir)) << "no corpus for the target " << GetParam();
  std::vector<fs::path> files;
  for (const auto& f : fs::directory_iterator(dir)) {
    if (f.is_regular_file()) files.push_back(f.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << "empty corpus for the target " << GetParam();
  const fuzz::Entry entry = fuzz::Targets().at(GetParam());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    SCOPED_TRACE(file.filename().string());
    EXPECT_EQ(entry(bytes.data(), bytes.size()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(FuzzCorpora, EachBelongsToATarget) {
  ASSERT_TRUE(fs::is_directory(Corpora()));
  for (const auto& dir : fs::directory_iterator(Corpora())) {
    EXPECT_TRUE(fuzz::Targets().count(dir.path().filename().string()))
        << dir.path() << " is the corpus of no target";
  }
}

}  // namespace
