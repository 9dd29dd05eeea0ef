// The data-model operations' behaviour for names that route to no item, the operations
// without items, and the error boundary.
#include <gtest/gtest.h>

#include "support/fixture.h"

namespace {

using engine::Engine;
using host::Ptr;

// Gives short access to the data model, and to the kernel and model objects that every data-model
// call takes as its first two arguments.
class DataModel : public testsupport::EngineTest {
 protected:
  host::IDDDataModel& M() { return component_->model(); }
  Ptr<host::Kernel> K() { return E().KernelObject(); }
  Ptr<host::ComponentModel> CM() { return E().ModelObject(); }
};

// Names that match no item of any kind: unknown, empty, with blanks, case-changed, embedded NUL.
const std::vector<std::string> kUnrouted = {"no_such_item",
                                            "",
                                            " ",
                                            "tag ",
                                            "TAG",
                                            "Tag",
                                            "ROOT_MENU_ONLINE",
                                            "READ_PV",
                                            std::string("tag\0x", 5),
                                            std::string(10000, 'x')};

// For each name, every Compute call must return S_OK and hand back the same object it was given,
// unchanged. The method body call must also succeed, and the engine's recording must stay empty
// throughout.
TEST_F(DataModel, UnroutedNamesLeaveTheObjectUntouched) {
  for (const auto& name : kUnrouted) {
    // The log is cleared and recording is switched on for each name. This way an entry left from
    // the previous name cannot be counted against this one.
    E().Recording().log.clear();
    E().Recording().on = true;

    auto v = std::make_shared<engine::VariableObj>(nullptr, nullptr);
    Ptr<host::Variable> vio = v, vres;
    EXPECT_EQ(M().ComputeVarAttrs(K(), CM(), name, vio, &vres), host::S_OK);
    // The result is compared by pointer to the input. A call that built a new object would
    // therefore fail even if it left the original alone.
    EXPECT_EQ(vres, vio);
    EXPECT_EQ(M().ComputeVarType(K(), CM(), name, vio, &vres), host::S_OK);
    EXPECT_EQ(vres, vio);
    // An unset label shows that no attribute procedure filled in the variable.
    EXPECT_FALSE(v->label.has_value());

    auto c = std::make_shared<engine::CommandObj>(nullptr);
    Ptr<host::Command> cio = c, cres;
    EXPECT_EQ(M().ComputeCmdAttrs(K(), CM(), name, cio, &cres), host::S_OK);
    EXPECT_EQ(cres, cio);
    EXPECT_TRUE(c->transactions->items.empty());

    auto menu = std::make_shared<engine::MenuObj>(nullptr);
    Ptr<host::Menu> mio = menu, mres;
    EXPECT_EQ(M().ComputeMenuAttrs(K(), CM(), name, mio, &mres), host::S_OK);
    EXPECT_EQ(mres, mio);
    EXPECT_FALSE(menu->label.has_value());

    auto method = std::make_shared<engine::MethodItemObj>(nullptr);
    Ptr<host::MethodItem> meio = method, meres;
    EXPECT_EQ(M().ComputeMethodAttrs(K(), CM(), name, meio, &meres), host::S_OK);
    EXPECT_EQ(meres, meio);
    EXPECT_FALSE(method->label.has_value());

    auto array = std::make_shared<engine::ArrayObj>(nullptr);
    Ptr<host::ArrayItem> aio = array, ares;
    EXPECT_EQ(M().ComputeArrayAttrs(K(), CM(), name, aio, &ares), host::S_OK);
    EXPECT_EQ(ares, aio);
    // For arrays, collections and relations, a field that is still null (elements, members, left)
    // shows that nothing was filled in.
    EXPECT_EQ(array->elements, nullptr);

    auto coll = std::make_shared<engine::CollectionObj>(nullptr);
    Ptr<host::CollectionItem> coio = coll, cores;
    EXPECT_EQ(M().ComputeCollectionAttrs(K(), CM(), name, coio, &cores), host::S_OK);
    EXPECT_EQ(cores, coio);
    EXPECT_EQ(coll->members, nullptr);

    auto rel = std::make_shared<engine::RelationObj>(nullptr);
    Ptr<host::Relation> rio = rel, rres;
    EXPECT_EQ(M().ComputeRefreshSpecifier(K(), CM(), name, rio, &rres), host::S_OK);
    EXPECT_EQ(rres, rio);
    EXPECT_EQ(rel->left, nullptr);

    // The method body runs with an empty entry. Success with nothing recorded means the name never
    // reached the engine.
    Ptr<host::ItemEntry> entry;
    host::VBool inAbort = host::kFalse;
    EXPECT_EQ(M().ExecuteMethodBody(K(), CM(), name, entry, inAbort), host::S_OK);

    E().Recording().on = false;
    // gtest evaluates the streamed message only when the expectation fails. So log.front() is
    // reached only when the log is not empty.
    EXPECT_TRUE(E().Recording().log.empty())
        << "no engine operation for '" << name << "': " << E().Recording().log.front();
  }
}

// For a name that routes to no item, the validity result is whatever the passed object already
// held. Both true and false are checked, and seeding the result with 7 exposes an output that was
// never written.
TEST_F(DataModel, ValidityOfAnUnroutedNameIsWhatTheObjectHeld) {
  for (bool held : {true, false}) {
    auto v = std::make_shared<engine::VariableObj>(nullptr, nullptr);
    v->valid = held;
    Ptr<host::Variable> vio = v;
    host::VBool result = 7;
    EXPECT_EQ(M().ComputeVarValidity(K(), CM(), "Tag", vio, &result), host::S_OK);
    EXPECT_EQ(result, host::ToVBool(held));

    auto m = std::make_shared<engine::MethodItemObj>(nullptr);
    m->valid = held;
    Ptr<host::MethodItem> mio = m;
    result = 7;
    EXPECT_EQ(M().ComputeMethodValidity(K(), CM(), "no_such_method", mio, &result), host::S_OK);
    EXPECT_EQ(result, host::ToVBool(held));
  }
}

// These three specifiers hand back their input object for every name. This includes the empty name
// and names that look like real items.
TEST_F(DataModel, SpecifiersWithoutItemsReturnTheObjectForEveryName) {
  for (const std::string name : {"unit_0_refresh", "preset_relation", "anything", ""}) {
    auto u = std::make_shared<engine::UnitRelationObj>();
    Ptr<host::UnitRelation> uio = u, ures;
    EXPECT_EQ(M().ComputeUnitSpecifier(K(), CM(), name, uio, &ures), host::S_OK);
    EXPECT_EQ(ures, uio);
    auto w = std::make_shared<engine::WriteAsOneRelationObj>();
    Ptr<host::WriteAsOneRelation> wio = w, wres;
    EXPECT_EQ(M().ComputeWriteAsOneSpecifier(K(), CM(), name, wio, &wres), host::S_OK);
    EXPECT_EQ(wres, wio);
    auto d = std::make_shared<engine::EditDisplayObj>();
    Ptr<host::EditDisplay> dio = d, dres;
    EXPECT_EQ(M().ComputeEditDisplayAttrs(K(), CM(), name, dio, &dres), host::S_OK);
    EXPECT_EQ(dres, dio);
  }
}

// InitEditDisplays succeeds without adding anything to the engine's item list. The same list is
// passed as both arguments.
TEST_F(DataModel, EditDisplaysRegisterNothing) {
  auto before = E().Items().size();
  auto list = E().ModelObject()->CreateCommandRefList();
  EXPECT_EQ(M().InitEditDisplays(CM(), list, list), host::S_OK);
  EXPECT_EQ(E().Items().size(), before);
}

// Two calls must give two distinct empty collections, so a caller that fills one cannot affect the
// next caller.
TEST_F(DataModel, CompilerAttributesAreADistinctEmptyCollectionEachCall) {
  std::shared_ptr<host::AutomationCollection> a, b;
  ASSERT_EQ(M().GetCompilerAttrs(&a), host::S_OK);
  ASSERT_EQ(M().GetCompilerAttrs(&b), host::S_OK);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->Count(), 0u);
  EXPECT_EQ(b->Count(), 0u);
}

// A null variable makes the call return a failed HRESULT instead of crashing. The failure's number
// and a non-empty description can then be read through the error-source interface.
TEST_F(DataModel, MissingArgumentsFailWithDetailsInsteadOfCrashing) {
  Ptr<host::Variable> none;
  host::VBool result = 0;
  host::HRESULT hr = M().ComputeVarValidity(K(), CM(), "tag", none, &result);
  EXPECT_TRUE(host::Failed(hr));
  void* p = nullptr;
  // QueryInterface hands out a reference to the error source, which is released once the checks
  // are done.
  ASSERT_EQ(M().QueryInterface(host::IID_IErrorSource, &p), host::S_OK);
  auto* errors = static_cast<host::IErrorSource*>(p);
  host::ErrorInfo info;
  EXPECT_EQ(errors->GetErrorInfo(&info), host::S_OK);
  EXPECT_EQ(info.number, hr);
  EXPECT_FALSE(info.description.empty());

  // A later successful call clears the details.
  std::shared_ptr<host::AutomationCollection> c;
  EXPECT_EQ(M().GetCompilerAttrs(&c), host::S_OK);
  // When no details are held, GetErrorInfo answers S_FALSE rather than an error.
  EXPECT_EQ(errors->GetErrorInfo(&info), host::S_FALSE);
  errors->Release();

  // Null arguments to the Init calls also come back as failed results rather than crashes.
  EXPECT_TRUE(host::Failed(M().InitCommands(CM(), nullptr, nullptr)));
  EXPECT_TRUE(host::Failed(M().InitVariables(nullptr, nullptr, nullptr)));
}

}  // namespace
