// The registry file: where component libraries record their classes so hosts can find them.
// One value a line: key path, a tab, the value name ("@" for the key's default value), a tab,
// the value. Lines starting with '#' are comments. Writes go to a temporary file in the same
// folder that is flushed and renamed over the old one, under an advisory lock.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/atomic_file.h"
#include "host/file_read.h"

namespace host::registry {

struct Entry {
  std::string key;
  std::string name;  // "@" for the default value
  std::string value;
  bool operator==(const Entry&) const = default;
};

struct ParseResult {
  std::vector<Entry> entries;
  std::string error;  // empty when the text was well formed
};

// The file's location: $HARTDD_REGISTRY, else $XDG_DATA_HOME/hartdd/registry, else
// $HOME/.local/share/hartdd/registry.
inline std::string DefaultPath() {
  if (const char* p = std::getenv("HARTDD_REGISTRY"); p && *p) return p;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    return std::string(x) + "/hartdd/registry";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/hartdd/registry";
}

inline bool ValidField(const std::string& s) {
  return s.find_first_of("\t\n\r") == std::string::npos && s.find('\0') == std::string::npos;
}

inline ParseResult Parse(const std::string& text) {
  ParseResult r;
  std::size_t lineNo = 0, pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::size_t t1 = line.find('\t');
    std::size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t1 == std::string::npos || t2 == std::string::npos || t1 == 0 || t2 == t1 + 1 ||
        line.find('\t', t2 + 1) != std::string::npos || line.find('\0') != std::string::npos ||
        line.find('\r') != std::string::npos) {
      r.error = "line " + std::to_string(lineNo) + ": expected key<TAB>name<TAB>value";
      r.entries.clear();
      return r;
    }
    r.entries.push_back(
        {line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1)});
  }
  return r;
}

inline std::string Format(const std::vector<Entry>& entries) {
  std::string out = "# hartdd component registry: key\tname\tvalue\n";
  for (const auto& e : entries) out += e.key + "\t" + e.name + "\t" + e.value + "\n";
  return out;
}

// Reads the file; a missing file is an empty registry. nullopt and a message on failure.
inline std::optional<std::vector<Entry>> Load(const std::string& path, std::string* error) {
  std::string text, why;
  switch (ReadRegularFile(path, &text, &why)) {
    case ReadStatus::kMissing:
      return std::vector<Entry>{};
    case ReadStatus::kRefused:
      if (error) *error = path + ": " + why;
      return std::nullopt;
    case ReadStatus::kRead:
      break;
  }
  ParseResult r = Parse(text);
  if (!r.error.empty()) {
    if (error) *error = path + ": " + r.error;
    return std::nullopt;
  }
  return r.entries;
}

inline bool MakeParents(const std::string& path) {
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    std::string dir = path.substr(0, i);
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

inline bool WriteAtomically(const std::string& path, const std::string& text, std::string* error) {
  std::string why;
  if (WriteFileAtomically(path, text, &why)) return true;
  if (error) *error = path + ": " + why;
  return false;
}

// Read-modify-write under the advisory lock "<path>.lock". The edit gets the current entries
// and changes them in place; a malformed file is left as it is and the update fails.
template <class Edit>
bool Update(const std::string& path, Edit&& edit, std::string* error) {
  // A registry that cannot be read is refused before anything is created beside it.
  if (!Load(path, error)) return false;
  if (!MakeParents(path)) {
    if (error) *error = path + ": cannot create its folder: " + std::strerror(errno);
    return false;
  }
  std::string lockPath = path + ".lock";
  int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0) {
    if (error) *error = lockPath + ": " + std::strerror(errno);
    return false;
  }
  ::flock(lock, LOCK_EX);
  bool ok = false;
  if (auto entries = Load(path, error)) {
    edit(*entries);
    ok = WriteAtomically(path, Format(*entries), error);
  }
  ::flock(lock, LOCK_UN);
  ::close(lock);
  return ok;
}

// The default value of a key, if present.
inline std::optional<std::string> Value(const std::vector<Entry>& entries, const std::string& key,
                                        const std::string& name = "@") {
  for (const auto& e : entries)
    if (e.key == key && e.name == name) return e.value;
  return std::nullopt;
}

}  // namespace host::registry
