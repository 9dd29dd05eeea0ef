/*
 * Fills the library description a host reads: names, the type library id and version, the numeric
 * file and product versions, a table of version strings, one string-table entry, and two binary
 * resources that hold the interface ids of the two classes.
 */
#include "frame/identity.h"

namespace ktr::frame {

namespace {
// A 32-bit little-endian length of 16, then the GUID in binary layout.
std::vector<std::uint8_t> IidResource(const host::GUID& iid) {
  // Twenty bytes: the length 16 in byte 0, bytes 1 to 3 left zero, then the 16 GUID bytes from
  // byte 4 on.
  std::vector<std::uint8_t> out(20, 0);
  out[0] = 16;
  auto b = iid.Bytes();
  for (std::size_t i = 0; i < b.size(); ++i) out[4 + i] = b[i];
  return out;
}
}  // namespace

host::LibraryInfo MakeLibraryInfo() {
  host::LibraryInfo info;
  info.name = kLibraryName;
  info.fileName = kFileName;
  info.libid = LIBID_Library;
  info.typeLibMajor = 1;
  info.typeLibMinor = 0;
  info.typeLibLocale = 0;
  info.description = kLibraryDescription;
  info.fileVersion = {1, 4, 188, 39};
  info.productVersion = {1, 4, 0, 188};
  info.versionLanguage = 0x0409;
  info.versionCodePage = 0x04B0;
  info.versionStrings = {
      {"CompanyName", "Brixmoor"},
      {"LegalCopyright", "Copyright (C) Brixmoor. All rights reserved."},
      {"ProductName", "Kelvra / KTR 520 / V1.03.00"},
      {"FileVersion", "1.04.0188"},
      {"ProductVersion", "1.4.188.39"},
      {"InternalName", "QZVQMV_H11ca0102"},
      {"OriginalFilename", "QZVQMV_H11ca0102.dll"},
      {"OLESelfRegister", ""},
  };
  // Each resource is the 4-byte length prefix followed by the GUID in its binary layout.
  info.resources["_IID_KERNELINFORMATION"] = IidResource(IID__KernelInformation);
  info.resources["_IID_DDDATAMODEL"] = IidResource(IID__DDDataModel);
  info.strings[1000] = "BRIXMOOR";
  return info;
}

}  // namespace ktr::frame
