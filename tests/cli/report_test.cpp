// hartdd report: the configuration report as one self-contained HTML file, read back as a
// browser would find its cells: tag, sensor types and connections, range, the data set's
// SHA-256, and the transmitter's status and differences when one is read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "cli/cli_support.h"
#include "device/ktr520.h"

namespace {

using clitest::CliTest;
using clitest::DeviceServer;

// The text of every table row, cells joined with " | ", tags removed and entities resolved.
std::vector<std::string> Rows(const std::string& html) {
  std::vector<std::string> rows;
  // The lazy .*? ends each match at the first </tr>. The regex '.' does not match a newline, so
  // each row must sit on one line of the HTML.
  const std::regex row("<tr>(.*?)</tr>");
  const std::regex tag("<[^>]*>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator();
       ++it) {
    // Each boundary between cells becomes " | " before the tags are removed. For example,
    // "<td>Tag</td><td>TT-101</td><td></td><td>tag</td>" becomes "Tag | TT-101 |  | tag", where
    // the empty unit cell leaves two spaces.
    std::string cells =
        std::regex_replace((*it)[1].str(), std::regex("</t[dh]><t[dh][^>]*>"), " | ");
    cells = std::regex_replace(cells, tag, "");
    // &amp; is resolved last, so the text "&amp;lt;" ends up as "&lt;" and not as "<".
    for (const auto& [entity, c] :
         {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
      cells = std::regex_replace(cells, std::regex(entity), c);
    }
    rows.push_back(cells);
  }
  return rows;
}

// A row must match the whole cell text exactly; a row that only contains it does not count.
bool HasRow(const std::vector<std::string>& rows, const std::string& row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

std::string Sha256Sum(const std::string& path) {
  std::string out;
  // The path is wrapped in single quotes for the shell. If popen fails, out stays empty and the
  // function returns an empty string.
  if (FILE* p = ::popen(("sha256sum '" + path + "'").c_str(), "r")) {
    char buf[128];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  // Keeps only the first field of sha256sum's output, which is the hex digest. If there is no
  // space, npos makes substr keep the whole string.
  return out.substr(0, out.find(' '));
}

class Report : public CliTest {
 protected:
  // The engineer's configuration, typed in labels and texts.
  std::string Plant() {
    const std::string plant = Path("plant.json");
    Ok({"dataset", "new", plant});
    // The key code comes first in the list of assignments. The abbreviated texts resolve to full
    // items: "Pt100 IEC" becomes Pt100  IEC 751 (a=0.00385) [12], and "3 wire" becomes 3 wire [1].
    Ok({"set", plant, "__QZVsingleStorage_KeyCode_Edit_offline=738", "Sensortype_0=Pt100 IEC",
        "Sensor_Connection_0=3 wire", "Sensortype_1=TC Type K", "tag=TT-101", "Out_Range_Low=-50",
        "Out_Range_High=150", "Out_Damping=2.5"});
    return plant;
  }
};

TEST_F(Report, HoldsTheConfigurationAndNothingFromElsewhere) {
  const std::string plant = Plant();
  const std::string file = Path("report.html");
  // With -o, standard output holds only the "wrote FILE" line and the report goes to the file.
  EXPECT_EQ(Ok({"report", plant, "-o", file}), "wrote " + file + "\n");
  const std::string html = testsupport::ReadFile(file);
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(html.find("<span id=\"tag\">TT-101</span>"), std::string::npos);
  const auto rows = Rows(html);
  // Each row reads label | value | unit | name. Enumerations and texts leave the unit cell empty.
  for (const char* row : {
           "Tag | TT-101 |  | tag",
           "Sensor type S1 | Pt100  IEC 751 (a=0.00385) [12] |  | Sensortype_0",
           "Sensor connect. S1 | 3 wire [1] |  | Sensor_Connection_0",
           "Sensor 2 type | TC Type K (NiCr-Ni) IEC60584 [137] |  | Sensortype_1",
           "PV lower range value | -50.00 | degC | Out_Range_Low",
           "PV upper range value | 150.00 | degC | Out_Range_High",
           "Filter time | 2.5 | s | Out_Damping",
       }) {
    EXPECT_TRUE(HasRow(rows, row)) << row;
  }
  // The digest is taken from the file as Plant wrote it, so the report must hash the data set's
  // exact bytes.
  EXPECT_TRUE(HasRow(rows, "SHA-256 of the data set | " + Sha256Sum(plant)));
  EXPECT_NE(html.find("<td id=\"tool\">hartdd "), std::string::npos);
  EXPECT_NE(html.find("@media print"), std::string::npos);
  // Any external reference, such as a link, script or image source, stylesheet import or CSS
  // url(), would break a report that stands alone.
  for (const char* outside : {"http://", "https://", "src=", "<link", "@import", "url("}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  // Measured values are no setting; no transmitter was read.
  for (const auto& r : rows) EXPECT_EQ(r.find("| Value_0"), std::string::npos) << r;
  // The NE 107 status section appears only when a transmitter is read, as the last test shows.
  EXPECT_EQ(html.find("NE 107"), std::string::npos);

  // German labels and texts; to standard output without -o.
  const auto de = Rows(Ok({"report", plant, "--lang", "de"}));
  EXPECT_TRUE(HasRow(de, "Anschlussart S1 | 3-Leiter [1] |  | Sensor_Connection_0"));
  EXPECT_TRUE(HasRow(de, "PV Endwert | 150.00 | °C | Out_Range_High"));

  // A missing input exits with 1 and creates no output file.
  auto missing = Run({"report", Path("missing.json"), "-o", Path("missing.html")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("missing.json: cannot open"), std::string::npos) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(Path("missing.html")));
}

TEST_F(Report, PrintedToPdfByChromium) {
  const std::string plant = Plant();
  // PDF output without -o is a usage error, with exit code 2.
  auto usage = Run({"report", plant, "--format", "pdf"});
  EXPECT_EQ(usage.code, 2);
  EXPECT_NE(usage.err.find("name it with -o FILE"), std::string::npos) << usage.err;

  ::setenv("HARTDD_CHROMIUM", Path("no-chromium").c_str(), 1);
  auto none = Run({"report", plant, "--format", "pdf", "-o", Path("none.pdf")});
  ::unsetenv("HARTDD_CHROMIUM");
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("PDF needs Chromium"), std::string::npos) << none.err;
  EXPECT_FALSE(std::filesystem::exists(Path("none.pdf")));

  // The checks above run everywhere; only the real conversion needs /usr/bin/chromium and is
  // skipped where it is missing.
  if (::access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "no Chromium here";
  const std::string pdf = Path("report.pdf");
  EXPECT_EQ(Ok({"report", plant, "--format", "pdf", "-o", pdf}), "wrote " + pdf + "\n");
  const std::string bytes = testsupport::ReadFile(pdf);
  // Checks the PDF header at the very start and the end-of-file marker somewhere in the file.
  EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
  EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
}

TEST_F(Report, WithTheTransmitterShowsItsStatusAndWhereItDiffers) {
  const std::string state = Path("state.json");
  // The server starts from the state text of a default Ktr520.
  testsupport::WriteFile(state, device::Ktr520().StateText());
  DeviceServer server(state);
  // A port of 0 means the server did not come up, so everything below would be pointless.
  ASSERT_NE(server.port(), 0);
  const std::string plant = Plant();
  // The download puts the plant on the transmitter, so the two agree before the one change that
  // follows.
  ASSERT_EQ(Run({"download", plant, "--device", server.address()}).code, 0);
  const std::string online = Path("online.json");
  // The edit goes through a copy, so the transmitter changes while plant.json stays the reference
  // the report compares against.
  testsupport::WriteFile(online, testsupport::ReadFile(plant));
  Ok({"set", online, "--device", server.address(), "KeyCode_Edit=738", "Out_Damping=7.5"});

  const std::string html = Ok({"report", plant, "--device", server.address()});
  EXPECT_NE(html.find("Transmitter status (NE 107), read from " + server.address()),
            std::string::npos);
  const auto rows = Rows(html);
  EXPECT_TRUE(HasRow(rows, "Actual diagnostics | Good [0] |  | DeviceStatus_command231"));
  // Only Out_Damping was changed, so exactly 1 difference is reported.
  EXPECT_NE(html.find("differs from this data set in 1 of "), std::string::npos);
  // A difference row reads label | data set value | transmitter value | name, with each unit
  // inside the value cell.
  EXPECT_TRUE(HasRow(rows, "Filter time | 2.5 s | 7.5 s | Out_Damping"));
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
