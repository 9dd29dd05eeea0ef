// hartdd in German and French, through the binary: labels, texts, marks and the tool's own
// words in the language asked for with --lang or by the locale; describe's texts too.
#include <gtest/gtest.h>

#include "cli/cli_support.h"

namespace {

using clitest::CliTest;

class Languages : public CliTest {};

TEST_F(Languages, TreeInGermanWithItsMarks) {
  const std::string file = NewDataSet();
  const std::string text = Ok({"tree", "--dataset", file, "--lang", "de"});
  EXPECT_NE(text.find("├─ Standardeinstellung\n"), std::string::npos) << text;
  EXPECT_NE(text.find("PV Einheit: °C [32]"), std::string::npos) << text;
  EXPECT_NE(text.find("Messwert Sensor 1: 21.50 °C  (nur lesbar)  [Value_0]"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("(read-only)"), std::string::npos) << text;
  EXPECT_EQ(text.find("(no value)"), std::string::npos) << text;
  // The locale chooses when --lang is not given.
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  const std::string byLocale = Ok({"tree", "--dataset", file});
  ::unsetenv("LC_ALL");
  EXPECT_EQ(byLocale, text);
}

TEST_F(Languages, GetAndErrorsInGerman) {
  const std::string file = NewDataSet();
  EXPECT_EQ(Ok({"get", file, "PV_Unit", "Sensor_Connection_0", "--lang", "de"}),
            "PV Einheit [PV_Unit]: °C [32]\nAnschlussart S1 [Sensor_Connection_0]: 3-Leiter [1]\n");
  const auto unknown = Run({"get", file, "Tag", "--lang", "de"});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_EQ(unknown.err, "hartdd: keine Variable heißt Tag; meinten Sie tag?\n");
  const auto usage = Run({"--lang", "fr", "tree", "--frob"});
  EXPECT_EQ(usage.code, 2);
  EXPECT_EQ(usage.err.rfind("hartdd: tree: option inconnue --frob; usage : hartdd tree [MENU]", 0),
            0u)
      << usage.err;
  // A write-locked data set names the lock and the way out, in German.
  Ok({"dataset", "put", file, "__QZVsingleStorage_write_protect_offline=1"});
  const auto locked = Run({"set", file, "Out_Damping=2", "--lang", "de"});
  EXPECT_EQ(locked.code, 1);
  EXPECT_NE(locked.err.find("der Datensatz ist schreibgeschützt; geben Sie ihn mit seinem "
                            "Freigabecode frei: hartdd set " +
                            file + " __QZVsingleStorage_KeyCode_Edit_offline=<Freigabecode>"),
            std::string::npos)
      << locked.err;
}

TEST_F(Languages, DescribeShowsTextsInTheLanguageAsked) {
  const std::string file = NewDataSet();
  const std::string de = Ok({"describe", "Sensortype_0", "--dataset", file, "--lang", "de"});
  EXPECT_NE(de.find("  label: Sensortyp Sensor 1\n"), std::string::npos) << de;
  EXPECT_NE(de.find("  help: Auswahl des Sensortyps von Sensor 1."), std::string::npos) << de;
  EXPECT_EQ(de.find("|de|"), std::string::npos) << "no raw multilingual text";
  EXPECT_EQ(de.find("|fr|"), std::string::npos);
  const std::string en = Ok({"describe", "Sensortype_0", "--dataset", file, "--lang", "en"});
  EXPECT_NE(en.find("  label: Sensor type S1\n"), std::string::npos) << en;
}

TEST_F(Languages, EnglishWordsForTheLockOutsideGerman) {
  const std::string file = NewDataSet();
  Ok({"dataset", "put", file, "__QZVsingleStorage_write_protect_offline=1",
      "__QZVsingleStorage_KeyCode_Edit_offline=0"});
  const auto locked = Run({"set", file, "Out_Damping=2", "--lang", "en"});
  EXPECT_EQ(locked.code, 1);
  EXPECT_NE(locked.err.find("the data set is write protected; release it with its key code: "
                            "hartdd set " +
                            file + " __QZVsingleStorage_KeyCode_Edit_offline=<key code>"),
            std::string::npos)
      << locked.err;
  // A variable read-only whatever the lock says names no lock.
  const auto readOnly = Run({"set", file, "Value_0=3", "--lang", "en"});
  EXPECT_EQ(readOnly.code, 1);
  EXPECT_EQ(readOnly.err.find("write protected"), std::string::npos) << readOnly.err;
  // Released with the key code, the edit goes through.
  Ok({"set", file, "__QZVsingleStorage_KeyCode_Edit_offline=738"});
  Ok({"set", file, "Out_Damping=2"});
}

}  // namespace
