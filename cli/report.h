// The configuration report: one printable HTML page, with nothing fetched from elsewhere, for
// the commissioning papers of a transmitter.
#pragma once

#include <string>

#include "engine/engine.h"

namespace hartdd {

struct ReportInput {
  engine::Engine* dataSet = nullptr;      // the data set's values
  engine::Engine* transmitter = nullptr;  // what the transmitter holds, when read; else null
  std::string dataSetFile;
  std::string dataSetSha256;
  std::string transmitterAddress;
  std::string language = "en";
  std::string createdAt;  // local date and time, as printed
};

std::string ReportHtml(const ReportInput& in);

}  // namespace hartdd
