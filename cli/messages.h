// The tool's own words (marks, progress, summaries, common errors) in the language of the run:
// English as written in the code, German and French from a small catalogue. Japanese (kt) and
// any sentence the catalogue lacks stay English. Texts of the device (labels, enumeration
// texts, help) come from the component in every language and are not in here.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "engine/wording.h"

namespace hartdd {

// The languages hartdd speaks: en, de, fr, kt.
const std::vector<std::string>& Languages();

// The language LC_ALL, LC_MESSAGES or LANG ask for (the first one set): de_DE.UTF-8 is de,
// fr_CH is fr, ja_JP is kt; en for any other and for C or POSIX.
std::string LanguageFromEnvironment();

// The language of the tool's own words for this run (en until set).
void SetLanguage(const std::string& language);
const std::string& Language();

// `english` in the run's language, each %s replaced by the next of `args` in turn.
std::string Say(const std::string& english, const std::vector<std::string>& args = {});
// The same in a language given.
std::string Say(const std::string& language, const std::string& english,
                const std::vector<std::string>& args);

// The engine's wording of a refusal in the run's language: each sentence from the catalogue,
// the device's texts in their section of that language.
std::string Say(const engine::Wording& wording);
// An error as the run says it: its wording where the engine kept one, else what() as it is.
std::string Said(const std::exception& error);

}  // namespace hartdd
