// Texts of the HART common tables in every language: units and materials carry French, German
// and Japanese sections in both description and help, transfer functions in their
// descriptions, Japanese keeps unit symbols as untranslated runs, and the engine's language
// selection shows them.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/texts.h"
#include "support/fixture.h"

namespace {

using host::Variant;
using Sections = std::vector<std::pair<std::string, std::string>>;

// A multilingual text cut at its language markers: ("en", English), then each section in the
// order found. Any other use of '|' shows as a section named "?".
Sections Split(std::string_view text) {
  Sections out{{"en", ""}};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '|') {
      out.back().second += text[i];
      continue;
    }
    const std::string_view marker = text.substr(i, 4);
    if (marker == "|fr|" || marker == "|de|" || marker == "|kt|") {
      out.emplace_back(std::string(marker.substr(1, 2)), "");
      i += 3;
    } else {
      out.emplace_back("?", "");
    }
  }
  return out;
}

std::vector<std::string> Languages(const Sections& s) {
  std::vector<std::string> out;
  for (const auto& [lang, text] : s) out.push_back(lang);
  return out;
}

// ".b." and ".e." alternate, starting with ".b." and ending with ".e.".
bool RunsBalanced(std::string_view kt) {
  bool open = false;
  for (std::size_t i = 0; i + 3 <= kt.size(); ++i) {
    const std::string_view m = kt.substr(i, 3);
    if (m == ".b.") {
      if (open) return false;
      open = true;
    } else if (m == ".e.") {
      if (!open) return false;
      open = false;
    }
  }
  return !open;
}

bool Ascii(std::string_view s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

// The checks every text of a translated table must pass.
void ExpectFourLanguages(std::string_view text) {
  SCOPED_TRACE(std::string(text));
  const Sections s = Split(text);
  ASSERT_EQ(Languages(s), (std::vector<std::string>{"en", "fr", "de", "kt"}));
  for (const auto& [lang, section] : s) {
    EXPECT_FALSE(section.empty()) << lang;
    if (lang != "kt") {
      EXPECT_EQ(section.find(".b."), std::string::npos) << lang;
      EXPECT_EQ(section.find(".e."), std::string::npos) << lang;
    }
  }
  const std::string& kt = s[3].second;
  EXPECT_TRUE(Ascii(kt)) << "the Japanese section is romanized";
  EXPECT_TRUE(RunsBalanced(kt));
}

class CodeTableTexts : public testsupport::EngineTest {
 protected:
  const engine::EnumItemObj& Item(const std::string& table, std::int32_t value) {
    auto v = E().DescribeVariable(table);
    kept_.push_back(v);
    const auto* item = v->typeInfo->FindEnum(value);
    if (!item) throw std::runtime_error(table + " has no item " + std::to_string(value));
    return *item;
  }
  std::vector<std::shared_ptr<engine::VariableObj>> kept_;
};

TEST_F(CodeTableTexts, EveryUnitMaterialAndTransferFunctionItemIsInFourLanguages) {
  for (const std::string table : {"units_code", "material_code"}) {
    auto v = E().DescribeVariable(table);
    ASSERT_FALSE(v->typeInfo->enumItems.empty()) << table;
    for (const auto& item : v->typeInfo->enumItems) {
      SCOPED_TRACE(table + " " + std::to_string(item->value));
      ExpectFourLanguages(item->description);
      ExpectFourLanguages(item->help);
    }
  }
  // The transfer functions have descriptions only.
  auto transfer = E().DescribeVariable("transfer_function_code");
  ASSERT_EQ(transfer->typeInfo->enumItems.size(), 14u);
  for (const auto& item : transfer->typeInfo->enumItems) {
    SCOPED_TRACE("transfer_function_code " + std::to_string(item->value));
    ExpectFourLanguages(item->description);
  }
}

// A unit symbol is not translated into Japanese; the four special codes are words and are.
TEST_F(CodeTableTexts, JapaneseUnitSymbolsAreUntranslatedRuns) {
  auto units = E().DescribeVariable("units_code");
  for (const auto& item : units->typeInfo->enumItems) {
    if (item->value >= 250) continue;
    SCOPED_TRACE(item->value);
    const Sections s = Split(item->description);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[3].second, ".b." + s[0].second + ".e.");
  }
  EXPECT_EQ(engine::Localize(Item("units_code", 250).description, "kt"), "siyousinai");
}

// Model codes are numbers: every language shows the code itself.
TEST_F(CodeTableTexts, ModelCodesReadTheSameInEveryLanguage) {
  auto models = E().DescribeVariable("rosemount_model_code");
  ASSERT_EQ(models->typeInfo->enumItems.size(), 39u);
  for (const auto& item : models->typeInfo->enumItems) {
    for (const char* lang : {"en", "fr", "de", "kt"}) {
      EXPECT_EQ(engine::Localize(item->description, lang), std::to_string(item->value))
          << item->value << " " << lang;
    }
  }
}

struct Shown {
  std::string table;
  std::int32_t value;
  bool help;
  std::string language, text;
};

TEST_F(CodeTableTexts, EachLanguageShowsItsOwnSection) {
  const Shown cases[] = {
      {"units_code", 32, false, "en", "degC"},
      {"units_code", 32, false, "de", "°C"},
      {"units_code", 32, false, "fr", "°C"},
      {"units_code", 32, false, "kt", "degC"},
      {"units_code", 32, true, "de", "Grad Celsius"},
      {"units_code", 32, true, "fr", "Degrés Celsius"},
      {"units_code", 32, true, "kt", "serusiusu do"},
      {"units_code", 33, false, "de", "°F"},
      {"units_code", 37, false, "de", "Ohm"},
      {"units_code", 4, false, "de", "mmWS"},
      {"units_code", 4, false, "fr", "mmCE"},
      {"units_code", 19, false, "de", "m³/h"},
      {"units_code", 1, true, "de", "Zoll Wassersäule bei 68 °F"},
      {"units_code", 1, true, "kt", "inti suityuu (68 degF)"},
      {"units_code", 250, false, "de", "Nicht verwendet"},
      {"units_code", 250, true, "fr", "Non utilisé"},
      {"material_code", 2, false, "en", "316 SST"},
      {"material_code", 2, false, "de", "Edelstahl 316"},
      {"material_code", 2, false, "kt", "316 SST"},
      {"material_code", 2, true, "en", "316 Stainless Steel"},
      {"material_code", 2, true, "de", "Edelstahl 316"},
      {"material_code", 2, true, "fr", "Acier inoxydable 316"},
      {"material_code", 0, false, "fr", "Acier au carbone"},
      {"material_code", 10, true, "de", "Polytetrafluorethylen (PTFE)"},
      {"material_code", 239, false, "de", "Monel-400"},
      {"material_code", 253, true, "de", "Speziell"},
      {"transfer_function_code", 1, false, "de", "Radiziert"},
      {"transfer_function_code", 0, false, "fr", "Linéaire"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table + " " + std::to_string(c.value) + " " + c.language);
    const auto& item = Item(c.table, c.value);
    EXPECT_EQ(engine::Localize(c.help ? item.help : item.description, c.language), c.text);
  }
}

// A unit enumeration copied from the table and the constant unit after a value say the same
// thing in every language.
TEST_F(CodeTableTexts, UnitItemsAgreeWithTheUnitShownAfterAValue) {
  for (std::int32_t code : {32, 33, 34, 35, 36, 37}) {
    E().SetValue("PV_Unit", Variant(code));
    const auto follower = E().DescribeVariable("Drift_Alert_Value");
    ASSERT_TRUE(follower->unit.has_value());
    const auto pvUnit = E().DescribeVariable("PV_Unit");
    for (const char* lang : {"en", "fr", "de", "kt"}) {
      SCOPED_TRACE(std::to_string(code) + " " + lang);
      EXPECT_EQ(engine::Localize(Item("units_code", code).description, lang),
                engine::Localize(*follower->unit, lang));
      EXPECT_EQ(engine::DisplayValue(*pvUnit, Variant(code), lang),
                engine::Localize(*follower->unit, lang) + " [" + std::to_string(code) + "]");
    }
  }
}

}  // namespace
