#include "cli/messages.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace hartdd {

namespace {

struct Translation {
  const char* de;
  const char* fr;
};

// English → German, French. Keep the %s in the same order as in English.
const std::map<std::string, Translation>& Catalogue() {
  static const std::map<std::string, Translation> table = {
      // Joining words.
      {"or", {"oder", "ou"}},
      {"did you mean %s?", {"meinten Sie %s?", "vouliez-vous dire %s ?"}},
  };
  return table;
}

std::string& Current() {
  static std::string language = "en";
  return language;
}

std::string Fill(const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
      if (next < args.size()) out += args[next++];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

const std::vector<std::string>& Languages() {
  static const std::vector<std::string> all{"en", "de", "fr", "kt"};
  return all;
}

std::string LanguageFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    const std::string locale = value;
    const std::string code = locale.substr(0, 2);
    if (locale.size() > 2 && std::isalpha(static_cast<unsigned char>(locale[2]))) return "en";
    if (code == "de" || code == "fr") return code;
    if (code == "ja") return "kt";
    return "en";
  }
  return "en";
}

void SetLanguage(const std::string& language) { Current() = language; }
const std::string& Language() { return Current(); }

std::string Say(const std::string& english, const std::vector<std::string>& args) {
  return Say(Current(), english, args);
}

std::string Say(const std::string& language, const std::string& english,
                const std::vector<std::string>& args) {
  if (language == "de" || language == "fr") {
    const auto& table = Catalogue();
    if (auto it = table.find(english); it != table.end()) {
      return Fill(language == "de" ? it->second.de : it->second.fr, args);
    }
  }
  return Fill(english, args);
}

}  // namespace hartdd
