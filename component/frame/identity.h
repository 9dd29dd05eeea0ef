// Who this library is: names, class and interface ids, type library and version block.
#pragma once

#include "host/com.h"
#include "host/interfaces.h"

namespace ktr::frame {

inline constexpr const char* kLibraryName = "QZVQMV_H11ca0102";
inline constexpr const char* kFileName = "QZVQMV_H11ca0102.dll";
inline constexpr const char* kLibraryDescription = "Kelvra / KTR 520 / V1.03.00";

inline constexpr host::GUID LIBID_Library{
    0x649E1805, 0x6A81, 0x40F1, {0xBA, 0xF9, 0xAC, 0xA8, 0xBC, 0x0F, 0x8B, 0x4B}};
inline constexpr host::GUID CLSID_KernelInformation{
    0x541021D8, 0xA082, 0x47DD, {0xA2, 0xD5, 0x44, 0x33, 0x24, 0xD5, 0x47, 0xC6}};
inline constexpr host::GUID IID__KernelInformation{
    0x7D1CA84E, 0xB855, 0x4307, {0xB1, 0x43, 0x49, 0xF7, 0x51, 0x6D, 0xFC, 0x9F}};
inline constexpr host::GUID CLSID_DDDataModel{
    0x87C242F9, 0xDFE2, 0x46F2, {0x9A, 0x62, 0x18, 0x95, 0x9D, 0xA9, 0xD7, 0xBA}};
inline constexpr host::GUID IID__DDDataModel{
    0xA61CC9FE, 0x47CC, 0x4560, {0xB3, 0x80, 0x84, 0xD3, 0x18, 0xBD, 0x98, 0xC0}};
// Standard dispatch interface; the empty default interfaces derive from it.
inline constexpr host::GUID IID_IDispatch{
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// Marshaller of interfaces described by a type library.
inline constexpr host::GUID CLSID_TypeLibMarshaler{
    0x00020424, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct ClassIdentity {
  const char* className;
  host::GUID clsid;
  const char* defaultInterfaceName;
  host::GUID defaultIid;
  host::GUID engineIid;
};

inline constexpr ClassIdentity kClasses[] = {
    {"KernelInformation", CLSID_KernelInformation, "_KernelInformation", IID__KernelInformation,
     host::IID_IKernelInformation},
    {"DDDataModel", CLSID_DDDataModel, "_DDDataModel", IID__DDDataModel, host::IID_IDDDataModel},
};

// Identity, version block and resources as a host can read them from the class factory.
host::LibraryInfo MakeLibraryInfo();

}  // namespace ktr::frame
