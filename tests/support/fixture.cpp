/*
 * Sets up one engine over the component loaded from its default path, and supplies
 * temporary-folder helpers and whole-file binary read and write helpers for tests.
 */
#include "support/fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

void EngineTest::SetUp() {
  component_ = engine::Component::LoadFile(engine::Component::DefaultPath());
  engine_ = std::make_unique<engine::Engine>(component_);
  engine_->Register();
}

std::string MakeTempDir(const std::string& stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  // mkdtemp replaces the trailing XXXXXX in place, so the pattern is copied into a writable,
  // NUL-terminated buffer; a failure throws instead of returning a path.
  if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  return buf.data();
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  // Errors go into ec and are dropped, so removing a missing tree does not fail the test.
  std::filesystem::remove_all(path, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace testsupport
