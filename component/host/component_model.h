// The engine's component model: the item registry, the diagnostics sink, method environments,
// and the factory through which the component creates the creatable engine objects.
#pragma once

#include <memory>
#include <string>

#include "host/items.h"
#include "host/method_env.h"

namespace host {

// Abstract; the host implements it, and IDDDataModel receives it as ModelPtr in every Init and
// Compute call and in ExecuteMethodBody. The component reaches the registry, the diagnostics sink,
// method environments and new engine objects only through these pure virtual members.
class ComponentModel {
 public:
  virtual ~ComponentModel() = default;
  virtual Ptr<ItemRegistry> Items() = 0;
  virtual Ptr<DiagnosticsLog> Diagnostics() = 0;
  // The yielded object may offer either view, both or neither, so its AsMethodEnvironment and
  // AsMethodUi results must be checked for empty pointers before use.
  virtual Ptr<MethodEnvironmentObject> GetMethodEnvironment(Ptr<ItemEntry> obj,
                                                            const std::string& name) = 0;

  // Factory of creatable engine objects. Each call returns a new object.
  virtual Ptr<ItemRef> CreateItemRef() = 0;
  // The returned list follows the CommandRefList position rule, so the order of Add calls together
  // with their flags decides the final order.
  virtual Ptr<CommandRefList> CreateCommandRefList() = 0;
  virtual Ptr<RefList> CreateRefList() = 0;
  virtual Ptr<Variable> CreateVariable() = 0;
  virtual Ptr<host::TypeInfo> CreateTypeInfo() = 0;
  virtual Ptr<EnumItem> CreateEnumItem() = 0;
  virtual Ptr<BitEnumItem> CreateBitEnumItem() = 0;
  virtual Ptr<host::StatusInfo> CreateStatusInfo() = 0;
  virtual Ptr<OutputStatusList> CreateOutputStatusList() = 0;
  virtual Ptr<OutputStatus> CreateOutputStatus() = 0;
  virtual Ptr<Command> CreateCommand() = 0;
  virtual Ptr<Transaction> CreateTransaction() = 0;
  virtual Ptr<DataItemList> CreateDataItemList() = 0;
  virtual Ptr<DataItem> CreateDataItem() = 0;
  virtual Ptr<ResponseCodeList> CreateResponseCodeList() = 0;
  virtual Ptr<ResponseCode> CreateResponseCode() = 0;
  virtual Ptr<Menu> CreateMenu() = 0;
  virtual Ptr<MenuItemList> CreateMenuItemList() = 0;
  virtual Ptr<MenuItem> CreateMenuItem() = 0;
  virtual Ptr<MethodItem> CreateMethodItem() = 0;
  virtual Ptr<Relation> CreateRelation() = 0;
  virtual Ptr<ArrayItem> CreateArrayItem() = 0;
  virtual Ptr<ElementList> CreateElementList() = 0;
  virtual Ptr<Element> CreateElement() = 0;
  virtual Ptr<CollectionItem> CreateCollectionItem() = 0;
  virtual Ptr<MemberList> CreateMemberList() = 0;
  virtual Ptr<Member> CreateMember() = 0;
  // The arrays it makes are what LocalBinding::array holds when locals are handed to SetLocals.
  virtual Ptr<LocalArray> CreateLocalArray() = 0;
};

}  // namespace host
