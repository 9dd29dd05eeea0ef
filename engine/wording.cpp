/*
 * Builds Wording values and says them: Say says every argument first, literals as they are and
 * device texts in the chosen language, then passes each sentence and its said arguments to the
 * caller's function. English plugs in Fill with "en".
 */
#include "engine/wording.h"

#include "engine/texts.h"

namespace engine {

Wording Sentence(std::string english, std::vector<Wording> args) {
  return {Wording::Kind::Sentence, std::move(english), std::move(args)};
}

Wording Literal(std::string text) { return {Wording::Kind::Literal, std::move(text), {}}; }

Wording DeviceText(std::string multilingual) {
  return {Wording::Kind::DeviceText, std::move(multilingual), {}};
}

Wording NameAndLabel(const std::string& name, const VariableObj& d) {
  if (d.label && !d.label->empty()) {
    return Sentence("%s (\"%s\")", {Literal(name), DeviceText(*d.label)});
  }
  return Literal(name);
}

std::string Fill(const std::string& pattern, const std::vector<std::string>& args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Only "%s" is a placeholder; a lone or trailing '%' is copied, and a "%s" past the last
    // argument is dropped. Example: Fill("%s of %s", {"a"}) gives "a of ".
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
      if (next < args.size()) out += args[next++];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string Say(const Wording& w, const std::string& language, const SayFunction& say) {
  switch (w.kind) {
    case Wording::Kind::Literal:
      return w.text;
    case Wording::Kind::DeviceText:
      return Localize(w.text, language);
    case Wording::Kind::Sentence:
      break;
  }
  std::vector<std::string> args;
  args.reserve(w.args.size());
  for (const auto& a : w.args) args.push_back(Say(a, language, say));
  return say(w.text, args);
}

std::string English(const Wording& w) { return Say(w, "en", Fill); }

}  // namespace engine
