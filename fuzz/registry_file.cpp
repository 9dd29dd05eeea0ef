// The registry file parser: any text is either refused with a line number or parsed into
// entries that are well formed and come back the same after writing and parsing again; a
// file read from disk gives what the text gives.
#include "host/registry_file.h"

#include <string>

#include "fuzz/fuzz_target.h"

KTR_FUZZ_TARGET(registry_file) {
  namespace reg = host::registry;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const reg::ParseResult parsed = reg::Parse(text);
  if (!parsed.error.empty()) {
    if (!parsed.entries.empty()) fuzz::Fail("a refused text kept entries");
    if (parsed.error.rfind("line ", 0) != 0) fuzz::Fail("error without a line: " + parsed.error);
  } else {
    for (const auto& e : parsed.entries) {
      if (e.key.empty() || e.name.empty() || e.key[0] == '#' || !reg::ValidField(e.key) ||
          !reg::ValidField(e.name) || !reg::ValidField(e.value)) {
        fuzz::Fail("an entry that cannot be written back");
      }
    }
    const reg::ParseResult again = reg::Parse(reg::Format(parsed.entries));
    if (!again.error.empty() || again.entries != parsed.entries) {
      fuzz::Fail("format then parse changed the entries");
    }
  }

  static const fuzz::ScratchFolder scratch("ktr-fuzz-registry");
  const std::string path = scratch.Write("registry", text);
  std::string error;
  const auto loaded = reg::Load(path, &error);
  if (loaded.has_value() != parsed.error.empty()) fuzz::Fail("file and text disagree");
  if (loaded && *loaded != parsed.entries) fuzz::Fail("file and text give other entries");
  if (!loaded && error.find(parsed.error) == std::string::npos) fuzz::Fail("error text lost");
  return 0;
}
