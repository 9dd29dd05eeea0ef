// The interfaces through which a host uses a device-description component: device
// information (IKernelInformation), the data model (IDDDataModel), the picture object for
// icons, library identity, and the error details of a failed call.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/com.h"
#include "host/component_model.h"
#include "host/items.h"

namespace host {

// ---------------------------------------------------------------- identifiers

inline constexpr GUID IID_IKernelInformation{
    0x4D50156D, 0x83C6, 0x443F, {0x9E, 0x64, 0xEA, 0x9E, 0x2C, 0xF0, 0xCB, 0x36}};
inline constexpr GUID IID_IDDDataModel{
    0xA2BFC9E3, 0x753C, 0x4753, {0x97, 0x83, 0x14, 0x1C, 0xAB, 0x74, 0x46, 0x11}};
// The standard picture interface.
inline constexpr GUID IID_IPicture{
    0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};
// Offered by every object of a component library: the details of the last failed call on
// the calling thread.
inline constexpr GUID IID_IErrorSource{
    0x5C3E9A40, 0x7D21, 0x4B8F, {0xA6, 0xE2, 0x91, 0xF0, 0xC3, 0xD7, 0xB8, 0x24}};
// Offered by class factories: identity, version block and resources of the library.
inline constexpr GUID IID_ILibraryInfo{
    0xB6D0A5E1, 0x3C2F, 0x4E8A, {0x9F, 0x51, 0x2A, 0x7C, 0x0D, 0x4E, 0x9B, 0x13}};

// ---------------------------------------------------------------- pictures

struct IPicture : IUnknown {
  virtual HRESULT Width(std::int32_t* out) = 0;
  virtual HRESULT Height(std::int32_t* out) = 0;
  virtual HRESULT BitsPerPixel(std::int32_t* out) = 0;
  // Pixels top row first, 3 bytes (red, green, blue) a pixel.
  virtual HRESULT Pixels(std::vector<std::uint8_t>* out) = 0;

 protected:
  ~IPicture() = default;
};

// ---------------------------------------------------------------- errors

struct ErrorInfo {
  HRESULT number = 0;
  std::string source;
  std::string description;
};

struct IErrorSource : IUnknown {
  // S_OK and the details when the last call on this thread failed, S_FALSE otherwise.
  virtual HRESULT GetErrorInfo(ErrorInfo* out) = 0;

 protected:
  ~IErrorSource() = default;
};

// ---------------------------------------------------------------- library identity

struct LibraryInfo {
  std::string name;      // library and type-library name
  std::string fileName;  // the library's file name on its original platform
  GUID libid;            // type library id
  std::int32_t typeLibMajor = 0;
  std::int32_t typeLibMinor = 0;
  std::int32_t typeLibLocale = 0;
  std::string description;  // library description
  std::array<std::uint16_t, 4> fileVersion{};
  std::array<std::uint16_t, 4> productVersion{};
  std::int32_t versionLanguage = 0;
  std::int32_t versionCodePage = 0;
  std::vector<std::pair<std::string, std::string>> versionStrings;  // in block order
  // Named binary resources (for example "_IID_KERNELINFORMATION") and the string table.
  std::map<std::string, std::vector<std::uint8_t>> resources;
  std::map<std::int32_t, std::string> strings;
};

struct ILibraryInfo : IUnknown {
  virtual HRESULT GetLibraryInfo(LibraryInfo* out) = 0;

 protected:
  ~ILibraryInfo() = default;
};

// ---------------------------------------------------------------- device information

struct IKernelInformation : IUnknown {
  virtual HRESULT ManufacturerName(std::string* out) = 0;
  virtual HRESULT DeviceName(std::string* out) = 0;
  virtual HRESULT DeviceDescription(std::string* out) = 0;
  virtual HRESULT ServerName(std::string* out) = 0;
  virtual HRESULT ServerPath(std::string* out) = 0;
  virtual HRESULT GetLocalVersion(std::string* out) = 0;
  virtual HRESULT ManufacturerIcon(IPicture** out) = 0;
  virtual HRESULT DeviceIcon(IPicture** out) = 0;
  virtual HRESULT ExternalHelpFile(std::string* out) = 0;
  virtual HRESULT StdMenuEntry(std::int32_t MenuId, std::string* out) = 0;
  virtual HRESULT ExtMenuEntry(std::int32_t Index, std::string* out) = 0;
  virtual HRESULT GetExtMenuDescription(std::int32_t Index, std::int32_t* ApplicationID,
                                        std::string* Name, std::string* Description) = 0;

 protected:
  ~IKernelInformation() = default;
};

// ---------------------------------------------------------------- data model

// Automation collection returned by GetCompilerAttrs.
class AutomationCollection {
 public:
  std::size_t Count() const { return items_.size(); }
  void Add(Variant v) { items_.push_back(std::move(v)); }
  const std::vector<Variant>& Items() const { return items_; }

 private:
  std::vector<Variant> items_;
};

using KernelPtr = std::shared_ptr<Kernel>;
using ModelPtr = std::shared_ptr<ComponentModel>;
using ListPtr = std::shared_ptr<CommandRefList>;

struct IDDDataModel : IUnknown {
  // Registration.
  virtual HRESULT InitVariables(ModelPtr ComponentModel, ListPtr CommandList,
                                ListPtr RelationList) = 0;
  virtual HRESULT InitCommands(ModelPtr ComponentModel, ListPtr CommandList,
                               ListPtr RelationList) = 0;
  virtual HRESULT InitMenus(ModelPtr ComponentModel, ListPtr CommandList, ListPtr RelationList) = 0;
  virtual HRESULT InitMethods(ModelPtr ComponentModel, ListPtr CommandList,
                              ListPtr RelationList) = 0;
  virtual HRESULT InitRelations(ModelPtr ComponentModel, ListPtr CommandList,
                                ListPtr RelationList) = 0;
  virtual HRESULT InitArrays(ModelPtr ComponentModel, ListPtr CommandList,
                             ListPtr RelationList) = 0;
  virtual HRESULT InitCollections(ModelPtr ComponentModel, ListPtr CommandList,
                                  ListPtr RelationList) = 0;
  virtual HRESULT InitEditDisplays(ModelPtr ComponentModel, ListPtr CommandList,
                                   ListPtr RelationList) = 0;

  // Description. Obj is the object to fill; on return it holds the result, which is also
  // stored in *result.
  virtual HRESULT ComputeVarAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                  const std::string& Name, Ptr<Variable>& Obj,
                                  Ptr<Variable>* result) = 0;
  virtual HRESULT ComputeVarType(KernelPtr Kernel, ModelPtr ComponentModel, const std::string& Name,
                                 Ptr<Variable>& Obj, Ptr<Variable>* result) = 0;
  virtual HRESULT ComputeVarValidity(KernelPtr Kernel, ModelPtr ComponentModel,
                                     const std::string& Name, Ptr<Variable>& Obj,
                                     VBool* result) = 0;
  virtual HRESULT ComputeCmdAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                  const std::string& Name, Ptr<Command>& Obj,
                                  Ptr<Command>* result) = 0;
  virtual HRESULT ComputeMenuAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                   const std::string& Name, Ptr<Menu>& Obj, Ptr<Menu>* result) = 0;
  virtual HRESULT ComputeMethodAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                     const std::string& Name, Ptr<MethodItem>& Obj,
                                     Ptr<MethodItem>* result) = 0;
  virtual HRESULT ComputeMethodValidity(KernelPtr Kernel, ModelPtr ComponentModel,
                                        const std::string& Name, Ptr<MethodItem>& Obj,
                                        VBool* result) = 0;
  virtual HRESULT ComputeArrayAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                    const std::string& Name, Ptr<ArrayItem>& Obj,
                                    Ptr<ArrayItem>* result) = 0;
  virtual HRESULT ComputeCollectionAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                         const std::string& Name, Ptr<CollectionItem>& Obj,
                                         Ptr<CollectionItem>* result) = 0;
  virtual HRESULT ComputeRefreshSpecifier(KernelPtr Kernel, ModelPtr ComponentModel,
                                          const std::string& Name, Ptr<Relation>& Obj,
                                          Ptr<Relation>* result) = 0;
  virtual HRESULT ComputeUnitSpecifier(KernelPtr Kernel, ModelPtr ComponentModel,
                                       const std::string& Name, Ptr<UnitRelation>& Obj,
                                       Ptr<UnitRelation>* result) = 0;
  virtual HRESULT ComputeWriteAsOneSpecifier(KernelPtr Kernel, ModelPtr ComponentModel,
                                             const std::string& Name, Ptr<WriteAsOneRelation>& Obj,
                                             Ptr<WriteAsOneRelation>* result) = 0;
  virtual HRESULT ComputeEditDisplayAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                          const std::string& Name, Ptr<EditDisplay>& Obj,
                                          Ptr<EditDisplay>* result) = 0;

  // Method execution. Obj is the engine entry of the running method instance.
  virtual HRESULT ExecuteMethodBody(KernelPtr Kernel, ModelPtr ComponentModel,
                                    const std::string& Name, Ptr<ItemEntry>& Obj,
                                    VBool& InAbort) = 0;

  virtual HRESULT GetCompilerAttrs(std::shared_ptr<AutomationCollection>* result) = 0;

 protected:
  ~IDDDataModel() = default;
};

}  // namespace host
