/*
 * Builds the configuration report as one self-contained HTML string. ReportHtml walks the data
 * set's offline menu tree to learn which variables are shown. It writes fixed summary sections of
 * those, and a comparison through engine::Compare when a transmitter engine is given. It then
 * lists every configuration variable grouped by menu, and ends with a footer naming the tool,
 * component and data set. RowOf turns a variable into label, value, unit and name, and Esc escapes
 * every text put into the page.
 */
#include "cli/report.h"

#include <set>
#include <sstream>
#include <vector>

#include "engine/compare.h"
#include "engine/dataset.h"
#include "engine/texts.h"
#include "engine/tree.h"
#include "engine/values.h"

namespace hartdd {

namespace {

// The style sheet is embedded in the page, so nothing is fetched when it is opened or printed. The
// print rules keep headings with their tables and keep rows whole across A4 pages.
constexpr const char* kStyle = R"(
  body { font: 10.5pt/1.35 "DejaVu Sans", Arial, sans-serif; color: #111; margin: 2em auto;
         max-width: 60em; padding: 0 1em; }
  h1 { font-size: 17pt; margin: 0 0 .2em; }
  h2 { font-size: 12.5pt; margin: 1.4em 0 .4em; border-bottom: 1.5pt solid #333; }
  h3 { font-size: 11pt; margin: 1em 0 .3em; }
  .tag { font-size: 14pt; font-weight: bold; }
  table { border-collapse: collapse; width: 100%; margin-bottom: .6em; }
  th, td { text-align: left; vertical-align: top; padding: .2em .5em; border: .5pt solid #999; }
  th { background: #eee; }
  td.label { width: 34%; } td.unit { width: 10%; } td.name { width: 22%; }
  .name { color: #666; font-size: 85%; font-family: "DejaVu Sans Mono", monospace; }
  .status-good { color: #075; font-weight: bold; } .status-bad { color: #a00; font-weight: bold; }
  footer { margin-top: 2em; font-size: 9pt; color: #333; }
  @page { size: A4; margin: 15mm 15mm 18mm; }
  @media print {
    body { margin: 0; max-width: none; padding: 0; }
    h2, h3 { break-after: avoid; page-break-after: avoid; }
    tr { break-inside: avoid; page-break-inside: avoid; }
    th { background: #eee; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  }
)";

// Escapes the four characters that matter in element text and in double-quoted attribute values.
// Single quotes pass unchanged, so values belong only in double-quoted attributes.
std::string Esc(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

struct Row {
  std::string label, value, unit, name;
};

// A value as the report prints it: texts without the quotes the command line shows them in.
std::string Printed(engine::Engine& e, const std::string& name, const engine::VariableObj& d,
                    const host::Variant& v, const std::string& language) {
  // String values are printed as held; every other type goes through engine::ValueText in the
  // report's language.
  if (v.type() == host::Variant::Type::String) return v.AsString();
  return engine::ValueText(e, name, d, v, language);
}

Row RowOf(engine::Engine& e, const std::string& name, const std::string& language) {
  const auto d = e.DescribeVariable(name);
  Row r;
  r.name = name;
  // Falls back to the variable's name when it has no label or an empty one.
  r.label = d->label && !d->label->empty() ? engine::Localize(*d->label, language) : name;
  r.unit = d->unit ? engine::Localize(*d->unit, language) : "";
  r.value = Printed(e, name, *d, e.GetValue(name), language);
  const std::string suffix = " " + r.unit;
  // A value that already ends in its unit loses it, since the unit has its own column: "12.5 mA"
  // with unit "mA" becomes "12.5". A value that is only " mA" is kept.
  if (!r.unit.empty() && r.value.size() > suffix.size() &&
      r.value.compare(r.value.size() - suffix.size(), suffix.size(), suffix) == 0) {
    r.value.erase(r.value.size() - suffix.size());
  }
  return r;
}

void Table(std::ostringstream& out, const std::vector<Row>& rows) {
  // The column headings are English whatever the report's language.
  out << "<table>\n<tr><th>Setting</th><th>Value</th><th>Unit</th><th>Name</th></tr>\n";
  for (const auto& r : rows) {
    out << "<tr><td class=\"label\">" << Esc(r.label) << "</td><td class=\"value\">" << Esc(r.value)
        << "</td><td class=\"unit\">" << Esc(r.unit)
        << "</td><td class=\"name\"><span class=\"name\">" << Esc(r.name) << "</span></td></tr>\n";
  }
  out << "</table>\n";
}

// The variables the offline menus show, in the order shown.
void Shown(const engine::TreeNode& node, std::vector<std::string>& out) {
  // Depth first, parent before children; a variable placed on several menus is listed once for
  // each place.
  if (node.kind == host::kVariableKind) out.push_back(node.name);
  for (const auto& c : node.children) Shown(c, out);
}

// A summary section: those of `names` the menus show, in this order.
void Section(std::ostringstream& out, engine::Engine& e, const std::string& title,
             const std::vector<std::string>& names, const std::set<std::string>& shown,
             const std::string& language) {
  std::vector<Row> rows;
  for (const auto& n : names) {
    // Rows follow the order of names, not of the menus. A name missing from the offline menus is
    // left out, and a section left with no rows writes nothing.
    if (shown.count(n)) rows.push_back(RowOf(e, n, language));
  }
  if (rows.empty()) return;
  out << "<h2>" << Esc(title) << "</h2>\n";
  Table(out, rows);
}

// Every setting under the menu that shows it, the menus' labels as headings.
void ByMenu(std::ostringstream& out, engine::Engine& e, const engine::TreeNode& menu,
            const std::string& heading, const std::set<std::string>& settings,
            const std::string& language) {
  std::vector<Row> rows;
  for (const auto& c : menu.children) {
    // Only variables directly under this menu go into its table, and only those among the
    // settings.
    if (c.kind == host::kVariableKind && settings.count(c.name)) {
      rows.push_back(RowOf(e, c.name, language));
    }
  }
  if (!rows.empty()) {
    out << "<h3>" << Esc(heading) << "</h3>\n";
    Table(out, rows);
  }
  for (const auto& c : menu.children) {
    // Submenus marked recursion are not entered. Each other submenu gets the path of labels as its
    // heading, such as "Setup › Sensor".
    if (c.kind == host::kMenuKind && !c.recursion) {
      ByMenu(out, e, c, heading.empty() ? c.label : heading + " › " + c.label, settings, language);
    }
  }
}

std::string KernelText(engine::Engine& e,
                       host::HRESULT (host::IKernelInformation::*member)(std::string*)) {
  // The call's HRESULT is not read; the text is whatever the member left in s, which starts empty.
  std::string s;
  (e.component().info().*member)(&s);
  return s;
}

void Status(std::ostringstream& out, const ReportInput& in) {
  engine::Engine& t = *in.transmitter;
  engine::Engine& d = *in.dataSet;
  out << "<h2>Transmitter status (NE 107), read from " << Esc(in.transmitterAddress) << "</h2>\n";
  std::vector<Row> rows;
  for (const char* n :
       {"DeviceStatus_command231", "StatusInformation_command231", "Last_Diagnostic1"}) {
    // Each status variable is included only if the transmitter's engine has it; the table is
    // written even when none is.
    if (engine::IsVariable(t, n)) rows.push_back(RowOf(t, n, in.language));
  }
  Table(out, rows);
  // The settings compared are those either engine counts as configuration, so a setting known to
  // only one side is compared too.
  std::set<std::string> names = engine::ConfigurationVariables(d);
  const auto more = engine::ConfigurationVariables(t);
  names.insert(more.begin(), more.end());
  const auto differences = engine::Compare(d, d.Values(), t.Values(), names);
  if (differences.empty()) {
    out << "<p class=\"status-good\">The transmitter holds the configuration of this data set ("
        << names.size() << " settings compared).</p>\n";
    return;
  }
  out << "<p class=\"status-bad\">The transmitter differs from this data set in "
      << differences.size() << " of " << names.size() << " settings:</p>\n";
  out << "<table>\n<tr><th>Setting</th><th>Data set</th><th>Transmitter</th><th>Name</th></tr>\n";
  for (const auto& x : differences) {
    // x.a is printed by the data set's engine and x.b by the transmitter's; a side without a value
    // shows "(no value)".
    auto shown = [&](engine::Engine& e, const std::optional<host::Variant>& v) {
      return v ? Printed(e, x.name, *e.DescribeVariable(x.name), *v, in.language)
               : std::string("(no value)");
    };
    out << "<tr><td>" << Esc(RowOf(d, x.name, in.language).label) << "</td><td>"
        << Esc(shown(d, x.a)) << "</td><td>" << Esc(shown(t, x.b))
        << "</td><td><span class=\"name\">" << Esc(x.name) << "</span></td></tr>\n";
  }
  out << "</table>\n";
}

}  // namespace

std::string ReportHtml(const ReportInput& in) {
  engine::Engine& e = *in.dataSet;
  const std::string& lang = in.language;
  // The offline root menu decides both which summary rows appear and how the full listing is
  // grouped.
  const engine::TreeNode root = engine::MenuTree(e, "root_menu_OFFLINE", lang);
  std::vector<std::string> order;
  Shown(root, order);
  const std::set<std::string> shown(order.begin(), order.end());
  // The tag is read only when the device has a tag variable holding a value; otherwise title and
  // header show it empty.
  const std::string tag = engine::IsVariable(e, "tag") && !e.GetValue("tag").IsEmpty()
                              ? e.GetValue("tag").AsString()
                              : "";
  const std::string device = KernelText(e, &host::IKernelInformation::DeviceName);

  std::ostringstream out;
  out << "<!DOCTYPE html>\n<html lang=\"" << Esc(lang) << "\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<title>Configuration report " << Esc(tag) << "</title>\n<style>" << kStyle
      << "</style>\n</head>\n<body>\n<header>\n<h1>Configuration report: " << Esc(device)
      << "</h1>\n<p class=\"tag\">Tag <span id=\"tag\">" << Esc(tag) << "</span></p>\n<p>"
      << Esc(in.createdAt) << "</p>\n</header>\n";

  Section(out, e, "Transmitter",
          {"manufacturer_id", "device_type", "Serial_No", "Software_Rev", "Hardware_Rev",
           "transmitter_revision", "hardware_revision", "Channels", "date"},
          shown, lang);
  Section(out, e, "Measuring point", {"tag", "descriptor", "message"}, shown, lang);
  Section(
      out, e, "Sensors and their connections",
      {"Function_Mode", "Sensortype_0", "Sensor_Connection_0", "unit_0", "Bias_0", "Sensortype_1",
       "Sensor_Connection_1", "RJ_Mode_1", "RJ_Fixed_Value_1", "Unit_1", "Bias_1"},
      shown, lang);
  Section(out, e, "Ranges and units",
          {"PV_Mode", "PV_Unit", "Out_Range_Low", "Out_Range_High", "sensor_lower_limit",
           "sensor_upper_limit", "sensor_minimum_span", "Out_Damping", "input_transfer_function"},
          shown, lang);
  Section(out, e, "Output and alarm behaviour",
          {"Out_Mode", "Error_Mode", "Hi_Alarm_Output", "Failure_Tolerance", "Out_Of_Range_Alarm",
           "Alarm_Ambient_Temp", "Corrosion_Detection", "Drift_Underusage", "Drift_Alert_Value",
           "Filter_50_60_Hz"},
          shown, lang);
  // The status section appears only when a transmitter engine was given.
  if (in.transmitter) Status(out, in);

  out << "<h2>All settings by menu</h2>\n";
  // The full listing starts at the root with an empty heading and takes only the data set's
  // configuration variables.
  ByMenu(out, e, root, "", engine::ConfigurationVariables(e), lang);

  out << "<footer>\n<h2>About this report</h2>\n<table>\n";
  auto about = [&](const std::string& what, const std::string& value, const std::string& id) {
    out << "<tr><th>" << Esc(what) << "</th><td id=\"" << id << "\">" << Esc(value)
        << "</td></tr>\n";
  };
  about("Created", in.createdAt, "created");
  // HARTDD_VERSION must be defined as a string macro when this file is compiled.
  about("Tool", std::string("hartdd ") + HARTDD_VERSION, "tool");
  about("Component",
        KernelText(e, &host::IKernelInformation::ServerName) + " version" +
            KernelText(e, &host::IKernelInformation::GetLocalVersion) + " (" +
            e.component().path() + ")",
        "component");
  about("Data set", in.dataSetFile, "dataset");
  about("SHA-256 of the data set", in.dataSetSha256, "sha256");
  if (in.transmitter) about("Transmitter read", in.transmitterAddress, "transmitter");
  out << "</table>\n</footer>\n</body>\n</html>\n";
  return out.str();
}

}  // namespace hartdd
