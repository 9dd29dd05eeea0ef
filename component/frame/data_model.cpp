// The data-model class: registration of every item kind, and routing of description,
// validity and execution requests to the item procedures of the catalogues.
#include "frame/catalogue.h"
#include "frame/com_class.h"
#include "frame/routing.h"

namespace ktr::frame {

namespace {

using host::Ptr;

// Each router is built once, on first use, from its catalogue's names. The position it finds for a
// name is the index the catalogue's procedures expect, because both come from the same span.
const Router& VariableRouter() {
  static const Router r(Variables().names);
  return r;
}
const Router& CommandRouter() {
  static const Router r(Commands().names);
  return r;
}
const Router& MenuRouter() {
  static const Router r(Menus().names);
  return r;
}
const Router& MethodRouter() {
  static const Router r(Methods().names);
  return r;
}
const Router& RelationRouter() {
  static const Router r(Relations().names);
  return r;
}
const Router& ArrayRouter() {
  static const Router r(Arrays().names);
  return r;
}
const Router& CollectionRouter() {
  static const Router r(Collections().names);
  return r;
}

// Same as NewRef, but it takes the model alone, because registration calls receive no kernel to
// build a Context from.
Ptr<host::ItemRef> InitRef(host::ComponentModel& model, std::string_view name, std::int32_t kind) {
  auto ref = model.CreateItemRef();
  ref->Init(std::string(name), kind);
  return ref;
}

// Variables and methods: the item object is created first, then its reference.
template <class Create>
void RegisterObjectFirst(host::ComponentModel& model, std::span<const std::string_view> names,
                         std::int32_t kind, Create create) {
  // One engine item per name, in catalogue order. The reference is attached before the entry is
  // added to the model's items.
  for (auto name : names) {
    Ptr<host::Item> item = create();
    auto ref = model.CreateItemRef();
    ref->Init(std::string(name), kind);
    item->SetRef(ref);
    model.Items()->Add(item->Entry());
  }
}

// Commands, relations, menus, arrays, collections: the reference first (appended to the
// engine's list where there is one), then the item object.
template <class Create>
void RegisterRefFirst(host::ComponentModel& model, std::span<const std::string_view> names,
                      std::int32_t kind, host::CommandRefList* list, Create create) {
  // Only commands and relations pass a list. Menus, arrays and collections pass nullptr and appear
  // only in the model's items.
  for (auto name : names) {
    auto ref = InitRef(model, name, kind);
    if (list) list->Add(ref, 0, 0);
    Ptr<host::Item> item = create();
    item->SetRef(ref);
    model.Items()->Add(item->Entry());
  }
}

// Turns a null engine pointer into a HostError with code E_POINTER and the text "Missing" followed
// by what. A missing argument then fails the call instead of being dereferenced.
template <class T>
T& Deref(const Ptr<T>& p, const char* what) {
  if (!p) throw host::HostError(host::E_POINTER, kLibrarySource, std::string("Missing ") + what);
  return *p;
}

// Method attributes and method bodies take the kernel only to pass it on; a body uses it
// only in its abort sequence. Without one they run as usual, and a use fails the call as a
// missing argument does.
class AbsentKernel final : public host::Kernel {
 public:
  // Every lookup throws. A body that never touches the kernel runs to completion, and the first
  // use of the kernel fails the call with E_POINTER.
  Ptr<host::Variable> GetVariable(Ptr<host::ItemRef>) override { Missing(); }
  Ptr<host::ArrayItem> GetArray(Ptr<host::ItemRef>) override { Missing(); }
  Ptr<host::CollectionItem> GetCollection(Ptr<host::ItemRef>) override { Missing(); }
  Ptr<host::MethodItem> GetMethod(Ptr<host::ItemRef>) override { Missing(); }
  Ptr<host::ItemEntry> GetElement(Ptr<host::LookupTarget>, const host::Variant&) override {
    Missing();
  }
  Ptr<host::ItemEntry> GetMember(Ptr<host::LookupTarget>, const std::string&) override {
    Missing();
  }

 private:
  [[noreturn]] static void Missing() {
    throw host::HostError(host::E_POINTER, kLibrarySource, "Missing kernel");
  }
};

// The kernel given, or the stand-in that fails on first use.
host::KernelPtr KernelIfUsed(const host::KernelPtr& kernel) {
  static const host::KernelPtr absent = std::make_shared<AbsentKernel>();
  return kernel ? kernel : absent;
}

// Every engine request comes through here. Registration walks a catalogue's names, and each
// Compute or Execute call finds the name's index through a router and calls the catalogue's
// procedure on the engine object.
class DDDataModel final : public ComClass<host::IDDDataModel> {
 public:
  DDDataModel() : ComClass(IID__DDDataModel, host::IID_IDDDataModel) {}

  // The two list arguments are unused; variables go only into the model's items.
  host::HRESULT InitVariables(host::ModelPtr model, host::ListPtr, host::ListPtr) override {
    return Boundary([&] {
      auto& m = Deref(model, "component model");
      RegisterObjectFirst(m, Variables().names, host::kVariableKind,
                          [&] { return m.CreateVariable(); });
    });
  }
  // The list is dereferenced while the arguments are evaluated, so a null command list throws
  // before any command is registered.
  host::HRESULT InitCommands(host::ModelPtr model, host::ListPtr commandList,
                             host::ListPtr) override {
    return Boundary([&] {
      auto& m = Deref(model, "component model");
      RegisterRefFirst(m, Commands().names, host::kCommandKind, &Deref(commandList, "command list"),
                       [&] { return m.CreateCommand(); });
    });
  }
  host::HRESULT InitMenus(host::ModelPtr model, host::ListPtr, host::ListPtr) override {
    return Boundary([&] {
      auto& m = Deref(model, "component model");
      RegisterRefFirst(m, Menus().names, host::kMenuKind, nullptr, [&] { return m.CreateMenu(); });
    });
  }
  // Methods, like variables, create the item object before its reference.
  host::HRESULT InitMethods(host::ModelPtr model, host::ListPtr, host::ListPtr) override {
    return Boundary([&] {
      auto& m = Deref(model, "component model");
      RegisterObjectFirst(m, Methods().names, host::kMethodKind,
                          [&] { return m.CreateMethodItem(); });
    });
  }
  // Relations use the third list argument, where commands use the second.
  host::HRESULT InitRelations(host::ModelPtr model, host::ListPtr,
                              host::ListPtr relationList) override {
    return Boundary([&] {
      auto& m = Deref(model, "component model");
      RegisterRefFirst(m, Relations().names, host::kRelationKind,
                       &Deref(relationList, "relation list"), [&] { return m.CreateRelation(); });
    });
  }
  host::HRESULT InitArrays(host::ModelPtr model, host::ListPtr, host::ListPtr) override {
    return Boundary([&] {
      auto& m = Deref(model, "component model");
      RegisterRefFirst(m, Arrays().names, host::kArrayKind, nullptr,
                       [&] { return m.CreateArrayItem(); });
    });
  }
  host::HRESULT InitCollections(host::ModelPtr model, host::ListPtr, host::ListPtr) override {
    return Boundary([&] {
      auto& m = Deref(model, "component model");
      RegisterRefFirst(m, Collections().names, host::kCollectionKind, nullptr,
                       [&] { return m.CreateCollectionItem(); });
    });
  }
  // Answers success directly, without Boundary, after clearing any error detail left from an
  // earlier call.
  host::HRESULT InitEditDisplays(host::ModelPtr, host::ListPtr, host::ListPtr) override {
    ClearError();
    return host::S_OK;  // this device has no edit displays
  }

  host::HRESULT ComputeVarAttrs(host::KernelPtr kernel, host::ModelPtr model,
                                const std::string& name, Ptr<host::Variable>& obj,
                                Ptr<host::Variable>* result) override {
    // Variables have two procedures: attributes go through Describe, and validity goes through
    // ComputeVarValidity below.
    return Describe(VariableRouter(), kernel, model, name, obj, result, Variables().attrs);
  }
  host::HRESULT ComputeVarType(host::KernelPtr kernel, host::ModelPtr model,
                               const std::string& name, Ptr<host::Variable>& obj,
                               Ptr<host::Variable>* result) override {
    // The type request runs the full attribute procedure, so type and attributes always come from
    // one fill.
    return ComputeVarAttrs(kernel, model, name, obj, result);
  }
  host::HRESULT ComputeVarValidity(host::KernelPtr kernel, host::ModelPtr model,
                                   const std::string& name, Ptr<host::Variable>& obj,
                                   host::VBool* result) override {
    // The variable is required even for an unknown name, while the kernel is dereferenced only
    // when the name is known. An unknown name skips the validity step and reports the validity the
    // object already holds.
    return Boundary([&] {
      auto& v = Deref(obj, "variable");
      if (auto index = VariableRouter().Find(name)) {
        Context ctx{Deref(kernel, "kernel"), Deref(model, "component model")};
        Variables().validity(*index, ctx, v);
      }
      if (result) *result = v.IsValid();
    });
  }
  host::HRESULT ComputeCmdAttrs(host::KernelPtr kernel, host::ModelPtr model,
                                const std::string& name, Ptr<host::Command>& obj,
                                Ptr<host::Command>* result) override {
    return Describe(CommandRouter(), kernel, model, name, obj, result, Commands().describe);
  }
  host::HRESULT ComputeMenuAttrs(host::KernelPtr kernel, host::ModelPtr model,
                                 const std::string& name, Ptr<host::Menu>& obj,
                                 Ptr<host::Menu>* result) override {
    return Describe(MenuRouter(), kernel, model, name, obj, result, Menus().describe);
  }
  host::HRESULT ComputeMethodAttrs(host::KernelPtr kernel, host::ModelPtr model,
                                   const std::string& name, Ptr<host::MethodItem>& obj,
                                   Ptr<host::MethodItem>* result) override {
    return Describe(MethodRouter(), KernelIfUsed(kernel), model, name, obj, result,
                    Methods().attrs);
  }
  // Kernel, model and name are ignored. A null result pointer skips the answer, but a null object
  // still fails the call.
  host::HRESULT ComputeMethodValidity(host::KernelPtr, host::ModelPtr, const std::string&,
                                      Ptr<host::MethodItem>& obj, host::VBool* result) override {
    // Every method's validity procedure returns the object as it is: methods are never made
    // invalid, so the answer is what the engine object holds.
    return Boundary([&] {
      auto& m = Deref(obj, "method item");
      if (result) *result = m.IsValid();
    });
  }
  host::HRESULT ComputeArrayAttrs(host::KernelPtr kernel, host::ModelPtr model,
                                  const std::string& name, Ptr<host::ArrayItem>& obj,
                                  Ptr<host::ArrayItem>* result) override {
    return Describe(ArrayRouter(), kernel, model, name, obj, result, Arrays().describe);
  }
  host::HRESULT ComputeCollectionAttrs(host::KernelPtr kernel, host::ModelPtr model,
                                       const std::string& name, Ptr<host::CollectionItem>& obj,
                                       Ptr<host::CollectionItem>* result) override {
    return Describe(CollectionRouter(), kernel, model, name, obj, result, Collections().describe);
  }
  host::HRESULT ComputeRefreshSpecifier(host::KernelPtr kernel, host::ModelPtr model,
                                        const std::string& name, Ptr<host::Relation>& obj,
                                        Ptr<host::Relation>* result) override {
    return Describe(RelationRouter(), kernel, model, name, obj, result, Relations().describe);
  }
  host::HRESULT ComputeUnitSpecifier(host::KernelPtr, host::ModelPtr, const std::string&,
                                     Ptr<host::UnitRelation>& obj,
                                     Ptr<host::UnitRelation>* result) override {
    // Unit, write-as-one and edit-display requests hand the object back unchanged and succeed.
    return Untouched(obj, result);  // no unit relations in this device
  }
  host::HRESULT ComputeWriteAsOneSpecifier(host::KernelPtr, host::ModelPtr, const std::string&,
                                           Ptr<host::WriteAsOneRelation>& obj,
                                           Ptr<host::WriteAsOneRelation>* result) override {
    return Untouched(obj, result);  // no write-as-one relations
  }
  host::HRESULT ComputeEditDisplayAttrs(host::KernelPtr, host::ModelPtr, const std::string&,
                                        Ptr<host::EditDisplay>& obj,
                                        Ptr<host::EditDisplay>* result) override {
    return Untouched(obj, result);  // no edit displays
  }

  // A name with no method routes to nothing: the call succeeds without running a body or touching
  // inAbort.
  host::HRESULT ExecuteMethodBody(host::KernelPtr kernel, host::ModelPtr model,
                                  const std::string& name, Ptr<host::ItemEntry>& obj,
                                  host::VBool& inAbort) override {
    return Boundary([&] {
      if (auto index = MethodRouter().Find(name)) {
        Context ctx{*KernelIfUsed(kernel), Deref(model, "component model")};
        Methods().execute(*index, ctx, name, obj, inAbort);
      }
    });
  }

  // A null result fails with E_POINTER outside Boundary. Otherwise each call returns a new, empty
  // collection.
  host::HRESULT GetCompilerAttrs(std::shared_ptr<host::AutomationCollection>* result) override {
    if (!result) return host::E_POINTER;
    return Boundary([&] { *result = std::make_shared<host::AutomationCollection>(); });
  }

 private:
  // Shared by every attribute request. For a known name, kernel, model and object must be
  // non-null, and the procedure fills the object in place. For an unknown name nothing is
  // dereferenced and the call succeeds. Either way result receives the same object pointer, so a
  // null object with an unknown name comes back null.
  template <class Obj, class Proc>
  static host::HRESULT Describe(const Router& router, const host::KernelPtr& kernel,
                                const host::ModelPtr& model, const std::string& name, Ptr<Obj>& obj,
                                Ptr<Obj>* result, Proc proc) {
    return Boundary([&] {
      if (auto index = router.Find(name)) {
        Context ctx{Deref(kernel, "kernel"), Deref(model, "component model")};
        proc(*index, ctx, Deref(obj, "item object"));
      }
      if (result) *result = obj;
    });
  }
  // Clears any earlier error detail, then echoes the object back. Nothing is checked, so a null
  // object comes back null.
  template <class Obj>
  static host::HRESULT Untouched(Ptr<Obj>& obj, Ptr<Obj>* result) {
    ClearError();
    if (result) *result = obj;
    return host::S_OK;
  }
};

}  // namespace

// The cast selects the IDDDataModel base, which is the same pointer QueryInterface answers for
// IUnknown, so the returned object's identity matches its interfaces.
host::IUnknown* NewDDDataModel() { return static_cast<host::IDDDataModel*>(new DDDataModel()); }

}  // namespace ktr::frame
