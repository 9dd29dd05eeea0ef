// Every engine interface the component calls, with every operation and its shape, as one list.
// The capturing proxies and the null engine are both generated from it, so neither can miss an
// operation the other has.
//
// Shapes:
//   SET1(Op, A)          void Op(A)
//   SET2(Op, A, B)       void Op(A, B)
//   PUT(Op, T)           void Op(Ptr<T>)
//   PUT_POS(Op, T)       void Op(Ptr<T>, int32 before, int32 after)
//   NUM_PUT(Op, T)       void Op(int32, Ptr<T>)
//   GET(Op, R)           Ptr<R> Op()
//   GET_BY(Op, R, T)     Ptr<R> Op(Ptr<T>)
//   GET_NUM(Op, R)       Ptr<R> Op(int32)
//   GET_BY2(Op, R, T, A) Ptr<R> Op(Ptr<T>, A)
//   ASK(Op, R)           R Op()
//   ASK_CONST(Op, R)     R Op() const
//   ENV(Op)              the method environment of a run (not part of any description)
#pragma once

#include <cstdint>
#include <string>

#include "host/interfaces.h"

// The interfaces, each once.
#define KB_INTERFACES(X) \
  X(ItemRef)             \
  X(LookupTarget)        \
  X(ItemEntry)           \
  X(ItemRegistry)        \
  X(DiagnosticsLog)      \
  X(CommandRefList)      \
  X(RefList)             \
  X(FlagSet)             \
  X(EnumItem)            \
  X(OutputStatus)        \
  X(OutputStatusList)    \
  X(StatusInfo)          \
  X(BitEnumItem)         \
  X(TypeInfo)            \
  X(Variable)            \
  X(DataItem)            \
  X(DataItemList)        \
  X(Transaction)         \
  X(TransactionList)     \
  X(ResponseCode)        \
  X(ResponseCodeList)    \
  X(Command)             \
  X(MenuItem)            \
  X(MenuItemList)        \
  X(Menu)                \
  X(MethodFlagSet)       \
  X(MethodItem)          \
  X(Relation)            \
  X(Element)             \
  X(ElementList)         \
  X(ArrayItem)           \
  X(Member)              \
  X(MemberList)          \
  X(CollectionItem)      \
  X(LocalArray)          \
  X(Kernel)              \
  X(ComponentModel)

// Text parameters arrive by const reference; the capturing proxies copy them with std::decay_t, so
// a recorded text is a std::string owned by the tape.
#define KB_TEXT const std::string&
// Widths are spelled out because the proxies override the interfaces' methods, and any signature
// that differs from the interface fails to compile.
#define KB_I32 std::int32_t
#define KB_I16 std::int16_t
// Variants also arrive by const reference and are copied as host::Variant into each recorded call.
#define KB_VARIANT const host::Variant&

// Operations shared by the item kinds, expanded inside Variable, Command, Menu, MethodItem,
// Relation, ArrayItem and CollectionItem: each takes a reference with SetRef and hands out its
// entry with Entry, a GET that gives the entry a fresh slot on every call.
#define KB_ITEM(X)              \
  X(PUT, SetRef, host::ItemRef) \
  X(GET, Entry, host::ItemEntry)

// Init stores a text and a number. Name and Kind are const queries, and the capture also reads
// Name from the engine object to label lookups, without recording that read.
#define KB_METHODS_ItemRef(X) \
  X(SET2, Init, KB_TEXT, KB_I32) X(ASK_CONST, Name, std::string) X(ASK_CONST, Kind, KB_I32)
// No operations, but listed in KB_INTERFACES so a proxy and Wrap exist for it: ItemEntry hands it
// out from IndexTarget and MemberTarget, and Kernel's GetElement and GetMember take it back as
// their first argument.
#define KB_METHODS_LookupTarget(X)
// Every operation here returns an object, so each call takes a new slot whose target is the entry;
// the release plan keeps the entry alive while anything obtained from it is still in use.
#define KB_METHODS_ItemEntry(X)           \
  X(GET, Ref, host::ItemRef)              \
  X(GET, AsVariable, host::Variable)      \
  X(GET, AsMethod, host::MethodItem)      \
  X(GET, IndexTarget, host::LookupTarget) \
  X(GET, MemberTarget, host::LookupTarget)
// Find is a lookup by reference, so its recorded call carries the reference name; Add passes its
// entry by slot.
#define KB_METHODS_ItemRegistry(X) \
  X(PUT, Add, host::ItemEntry) X(GET_BY, Find, host::ItemEntry, host::ItemRef)
// The reported text is copied into the recording, so replay reports the same text.
#define KB_METHODS_DiagnosticsLog(X) X(SET1, Report, KB_TEXT)
// Add also passes two positions, copied as numbers; DataItemList, MenuItemList and ElementList use
// the same Add shape.
#define KB_METHODS_CommandRefList(X) X(PUT_POS, Add, host::ItemRef)
#define KB_METHODS_RefList(X) X(PUT, Add, host::ItemRef)
#define KB_METHODS_FlagSet(X) X(SET2, Set, KB_I32, host::VBool)
// Description is a query: replay calls it and drops the answer, so only its cost is kept.
#define KB_METHODS_EnumItem(X)     \
  X(SET1, SetValue, KB_I32)        \
  X(SET1, SetDescription, KB_TEXT) \
  X(SET1, SetHelp, KB_TEXT) X(ASK, Description, std::string)
#define KB_METHODS_OutputStatus(X) \
  X(SET1, SetOutputKind, KB_I32) X(SET2, SetOutputClass, KB_I32, host::VBool)
#define KB_METHODS_OutputStatusList(X) X(PUT, Add, host::OutputStatus)
// StatusInfo both takes an output status list and hands one back; the list handed back gets a new
// slot apart from the one set, even if the engine returns the same object.
#define KB_METHODS_StatusInfo(X)                    \
  X(PUT, SetOutputStatuses, host::OutputStatusList) \
  X(GET, OutputStatuses, host::OutputStatusList) X(SET2, SetStatusClass, KB_I32, host::VBool)
#define KB_METHODS_BitEnumItem(X)          \
  X(SET1, SetValue, KB_I32)                \
  X(SET1, SetDescription, KB_TEXT)         \
  X(SET1, SetHelp, KB_TEXT)                \
  X(PUT, SetActionRef, host::ItemRef)      \
  X(PUT, SetItemClassFlags, host::FlagSet) \
  X(PUT, SetStatusInfo, host::StatusInfo) X(GET, StatusInfo, host::StatusInfo)
// AddEnumItem and AddBitEnumItem take a number and then the item, the NUM_PUT shape; GetEnumItem
// takes a number and returns an item in a new slot.
#define KB_METHODS_TypeInfo(X)             \
  X(SET1, SetTypeCode, KB_I32)             \
  X(SET1, SetSize, KB_I16)                 \
  X(SET1, SetScalingFactor, KB_VARIANT)    \
  X(SET1, SetArithmeticFlag, KB_I16)       \
  X(SET1, SetDisplayFormat, KB_TEXT)       \
  X(SET1, SetEditFormat, KB_TEXT)          \
  X(SET2, SetMinValue, KB_I32, KB_VARIANT) \
  X(SET2, SetMaxValue, KB_I32, KB_VARIANT) \
  X(SET1, SetDefaultValue, KB_I32)         \
  X(SET1, SetTopMask, KB_I32)              \
  X(NUM_PUT, AddEnumItem, host::EnumItem)  \
  X(GET_NUM, GetEnumItem, host::EnumItem) X(NUM_PUT, AddBitEnumItem, host::BitEnumItem)
// TypeInfo here is recorded as "Variable.TypeInfo", the call TypeReadsThroughKernel looks for;
// IsValid and Value are queries whose answers replay discards.
#define KB_METHODS_Variable(X)                     \
  KB_ITEM(X)                                       \
  X(SET1, SetValid, host::VBool)                   \
  X(ASK, IsValid, host::VBool)                     \
  X(SET1, SetLabel, KB_TEXT)                       \
  X(SET1, SetHelp, KB_TEXT)                        \
  X(GET, ClassFlags, host::FlagSet)                \
  X(SET2, SetHandling, KB_I32, host::VBool)        \
  X(GET, TypeInfo, host::TypeInfo)                 \
  X(PUT, SetTypeInfo, host::TypeInfo)              \
  X(SET1, SetConstantUnit, KB_TEXT)                \
  X(PUT, SetPostEditActions, host::CommandRefList) \
  X(PUT, SetPostReadActions, host::CommandRefList) X(ASK, Value, host::Variant)
#define KB_METHODS_DataItem(X)  \
  X(SET1, SetKind, KB_I32)      \
  X(PUT, SetRef, host::ItemRef) \
  X(SET1, SetMask, KB_I32)      \
  X(SET1, SetConstant, KB_I16)  \
  X(SET1, SetIndexFlag, host::VBool) X(SET1, SetInfoFlag, host::VBool)
#define KB_METHODS_DataItemList(X) X(PUT_POS, Add, host::DataItem)
#define KB_METHODS_Transaction(X)        \
  X(SET1, SetNumber, KB_I32)             \
  X(PUT, SetRequest, host::DataItemList) \
  X(GET, Request, host::DataItemList)    \
  X(PUT, SetReply, host::DataItemList) X(GET, Reply, host::DataItemList)
#define KB_METHODS_TransactionList(X) X(PUT, Add, host::Transaction)
#define KB_METHODS_ResponseCode(X) \
  X(SET1, SetValue, KB_I32)        \
  X(SET1, SetType, KB_I32) X(SET1, SetDescription, KB_TEXT) X(SET1, SetHelp, KB_TEXT)
#define KB_METHODS_ResponseCodeList(X) X(PUT, Add, host::ResponseCode)
// Transactions returns the command's list in a new slot; response codes can be both set and read
// back.
#define KB_METHODS_Command(X)                 \
  KB_ITEM(X)                                  \
  X(SET1, SetNumber, KB_I32)                  \
  X(SET1, SetOperation, KB_I32)               \
  X(GET, Transactions, host::TransactionList) \
  X(PUT, SetResponseCodes, host::ResponseCodeList) X(GET, ResponseCodes, host::ResponseCodeList)
#define KB_METHODS_MenuItem(X) \
  X(PUT, SetRef, host::ItemRef) X(SET2, SetQualifier, KB_I32, host::VBool)
#define KB_METHODS_MenuItemList(X) X(PUT_POS, Add, host::MenuItem)
#define KB_METHODS_Menu(X)   \
  KB_ITEM(X)                 \
  X(SET1, SetLabel, KB_TEXT) \
  X(PUT, SetItems, host::MenuItemList) X(GET, Items, host::MenuItemList)
#define KB_METHODS_MethodFlagSet(X) X(SET2, Set, KB_I32, host::VBool)
#define KB_METHODS_MethodItem(X) \
  KB_ITEM(X)                     \
  X(SET1, SetLabel, KB_TEXT)     \
  X(SET1, SetHelp, KB_TEXT)      \
  X(GET, ClassFlags, host::MethodFlagSet) X(ASK, IsValid, host::VBool)
#define KB_METHODS_Relation(X)   \
  KB_ITEM(X)                     \
  X(PUT, SetLeft, host::RefList) \
  X(GET, Left, host::RefList) X(PUT, SetRight, host::RefList) X(GET, Right, host::RefList)
#define KB_METHODS_Element(X) \
  X(SET1, SetIndex, KB_I32)   \
  X(PUT, SetRef, host::ItemRef) X(SET1, SetDescription, KB_TEXT) X(SET1, SetHelp, KB_TEXT)
#define KB_METHODS_ElementList(X) X(PUT_POS, Add, host::Element)
#define KB_METHODS_ArrayItem(X) \
  KB_ITEM(X) X(PUT, SetElements, host::ElementList) X(GET, Elements, host::ElementList)
#define KB_METHODS_Member(X) \
  X(SET1, SetName, KB_TEXT)  \
  X(PUT, SetRef, host::ItemRef) X(SET1, SetDescription, KB_TEXT) X(SET1, SetHelp, KB_TEXT)
#define KB_METHODS_MemberList(X) X(PUT, Add, host::Member)
#define KB_METHODS_CollectionItem(X) \
  KB_ITEM(X)                         \
  X(SET1, SetLabel, KB_TEXT)         \
  X(SET1, SetHelp, KB_TEXT)          \
  X(PUT, SetMembers, host::MemberList) X(GET, Members, host::MemberList)
#define KB_METHODS_LocalArray(X) X(SET1, SetLength, KB_I32)
// The four GET_BY lookups take a reference and record its name; GetVariable is recorded as
// "Kernel.GetVariable", where TypeReadsThroughKernel ends its walk. GetElement and GetMember take
// a lookup target by slot and a Variant or text by value, and record no name.
#define KB_METHODS_Kernel(X)                                              \
  X(GET_BY, GetVariable, host::Variable, host::ItemRef)                   \
  X(GET_BY, GetArray, host::ArrayItem, host::ItemRef)                     \
  X(GET_BY, GetCollection, host::CollectionItem, host::ItemRef)           \
  X(GET_BY, GetMethod, host::MethodItem, host::ItemRef)                   \
  X(GET_BY2, GetElement, host::ItemEntry, host::LookupTarget, KB_VARIANT) \
  X(GET_BY2, GetMember, host::ItemEntry, host::LookupTarget, KB_TEXT)
// Every creation call is a GET, so each object the component creates gets a fresh slot, numbered
// in creation order. GetMethodEnvironment has the ENV shape, whose proxy throws instead of
// forwarding, so a description that asks for it fails the capture.
#define KB_METHODS_ComponentModel(X)                     \
  X(GET, Items, host::ItemRegistry)                      \
  X(GET, Diagnostics, host::DiagnosticsLog)              \
  X(ENV, GetMethodEnvironment)                           \
  X(GET, CreateItemRef, host::ItemRef)                   \
  X(GET, CreateCommandRefList, host::CommandRefList)     \
  X(GET, CreateRefList, host::RefList)                   \
  X(GET, CreateVariable, host::Variable)                 \
  X(GET, CreateTypeInfo, host::TypeInfo)                 \
  X(GET, CreateEnumItem, host::EnumItem)                 \
  X(GET, CreateBitEnumItem, host::BitEnumItem)           \
  X(GET, CreateStatusInfo, host::StatusInfo)             \
  X(GET, CreateOutputStatusList, host::OutputStatusList) \
  X(GET, CreateOutputStatus, host::OutputStatus)         \
  X(GET, CreateCommand, host::Command)                   \
  X(GET, CreateTransaction, host::Transaction)           \
  X(GET, CreateDataItemList, host::DataItemList)         \
  X(GET, CreateDataItem, host::DataItem)                 \
  X(GET, CreateResponseCodeList, host::ResponseCodeList) \
  X(GET, CreateResponseCode, host::ResponseCode)         \
  X(GET, CreateMenu, host::Menu)                         \
  X(GET, CreateMenuItemList, host::MenuItemList)         \
  X(GET, CreateMenuItem, host::MenuItem)                 \
  X(GET, CreateMethodItem, host::MethodItem)             \
  X(GET, CreateRelation, host::Relation)                 \
  X(GET, CreateArrayItem, host::ArrayItem)               \
  X(GET, CreateElementList, host::ElementList)           \
  X(GET, CreateElement, host::Element)                   \
  X(GET, CreateCollectionItem, host::CollectionItem)     \
  X(GET, CreateMemberList, host::MemberList)             \
  X(GET, CreateMember, host::Member)                     \
  X(GET, CreateLocalArray, host::LocalArray)
