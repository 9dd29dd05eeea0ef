// How the engine words what it refuses: an English sentence with "%s" for each argument, and
// the arguments, kept apart so a host can say the sentence in the language it shows. The
// engine speaks English only; a host that speaks other languages looks the sentence (and every
// sentence inside an argument) up in its own catalogue, and takes the device's texts in the
// arguments from their section in that language.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/objects.h"

namespace engine {

struct Wording {
  enum class Kind {
    Sentence,    // `text` is English with a "%s" for each of `args`, in turn
    Literal,     // `text` as it is: a name, a number, what a person typed
    DeviceText,  // `text` is a multilingual text of the device
  };
  Kind kind = Kind::Literal;
  std::string text;
  std::vector<Wording> args;
};

Wording Sentence(std::string english, std::vector<Wording> args = {});
Wording Literal(std::string text);
Wording DeviceText(std::string multilingual);

// A variable in a message: its name, and its label in double quotes after it where it has one
// (`Out_Damping ("Filter time")`).
Wording NameAndLabel(const std::string& name, const VariableObj& description);

// `pattern` with each "%s" replaced by the next of `args` (nothing once they run out).
std::string Fill(const std::string& pattern, const std::vector<std::string>& args);

// How a host says one sentence: its English text and the arguments already said.
using SayFunction =
    std::function<std::string(const std::string& english, const std::vector<std::string>& args)>;

// The wording said by `say`, sentence by sentence, the device's texts in `language`.
std::string Say(const Wording& wording, const std::string& language, const SayFunction& say);
// The wording in English, as the engine's messages read.
std::string English(const Wording& wording);

// An error that keeps its wording beside the English message what() gives.
class Worded {
 public:
  virtual ~Worded() = default;
  // The wording, or null when the error was given as English text only.
  const Wording* wording() const { return wording_.get(); }

 protected:
  Worded() = default;
  explicit Worded(const Wording& wording) : wording_(std::make_shared<const Wording>(wording)) {}

 private:
  std::shared_ptr<const Wording> wording_;
};

}  // namespace engine
