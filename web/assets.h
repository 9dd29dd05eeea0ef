// The page's files, built into the binary from web/static/.
#pragma once

#include <cstddef>
#include <string_view>

namespace web {

struct Asset {
  std::string_view name;  // file name in web/static/
  std::string_view data;
};

// Every file of web/static/, and the one named `name` (nullptr when there is none).
std::size_t AssetCount();
const Asset* Assets();
const Asset* FindAsset(std::string_view name);

}  // namespace web
