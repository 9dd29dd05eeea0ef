// Entries, element and member lookups as the component uses them.
#include <gtest/gtest.h>

#include <cmath>

#include "support/fixture.h"

namespace {

using host::Variant;

class Lookup : public testsupport::EngineTest {
 protected:
  // Builds the lookup key through the model object, so these tests use the same key type the
  // component receives. Name and kind together make up the key.
  host::Ptr<host::ItemRef> Ref(const std::string& name, std::int32_t kind) {
    auto r = E().ModelObject()->CreateItemRef();
    r->Init(name, kind);
    return r;
  }
};

TEST_F(Lookup, AnEntryOutlivesTheItemObjectItCameFrom) {
  // The array object is dropped at once; its entry must still find the elements.
  auto entry = E().KernelObject()->GetArray(Ref("dynamic_variables", 8))->Entry();
  // The lookup starts from the entry's index target and never from the array object, which was
  // already dropped. Success here shows that the entry carries everything it needs.
  auto element = E().KernelObject()->GetElement(entry->IndexTarget(), Variant(std::int16_t{1}));
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->Ref()->Name(), "pv");
  // The second hop starts from the element's own member target, so the chain of entry, element and
  // member is walked without the array object.
  auto member = E().KernelObject()->GetMember(element->MemberTarget(), "DIGITAL_VALUE");
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->Ref()->Kind(), 0);
}

TEST_F(Lookup, RegisteredEntriesKeepTheirItems) {
  auto registry = E().ModelObject()->Items();
  // Every item the engine lists must be found again by its name and kind. The kind-specific views
  // are checked only for methods and variables.
  for (const auto& item : E().Items()) {
    auto entry = registry->Find(Ref(item.name, item.kind));
    ASSERT_NE(entry, nullptr) << item.name;
    EXPECT_EQ(entry->Ref()->Name(), item.name);
    if (item.kind == host::kMethodKind) {
      EXPECT_NE(entry->AsMethod(), nullptr) << item.name;
    }
    if (item.kind == host::kVariableKind) {
      EXPECT_NE(entry->AsVariable(), nullptr) << item.name;
    }
  }
  // A miss is reported by throwing HostError, not by returning null. The second case uses a real
  // name with the wrong kind, so a lookup by name alone would wrongly succeed.
  EXPECT_THROW(registry->Find(Ref("no_such_method", 4)), host::HostError);
  EXPECT_THROW(registry->Find(Ref("tag", 4)), host::HostError) << "kind is part of the key";
}

TEST_F(Lookup, ElementIndexIsComparedAsANumber) {
  auto entry = E().KernelObject()->GetArray(Ref("variable_array_val_read", 8))->Entry();
  auto k = E().KernelObject();
  // An unsigned byte, a 32-bit integer and a double that is exactly 3 must all select the same
  // element. This means the index is compared by numeric value, not by variant type.
  for (Variant index : {Variant(std::uint8_t{3}), Variant(std::int32_t{3}), Variant(3.0)}) {
    auto el = k->GetElement(entry->IndexTarget(), index);
    ASSERT_NE(el, nullptr);
    EXPECT_EQ(el->Ref()->Name(), "Value_0");
  }
  // Each of these must find nothing. 3.5 has a fraction, the text "3" is not a number and 8 gives
  // no element here. NaN and the huge magnitudes must miss rather than be converted into some
  // in-range integer.
  for (Variant index : {Variant(3.5), Variant("3"), Variant(std::int16_t{8}), Variant(std::nan("")),
                        Variant(1e12), Variant(-1e300)}) {
    EXPECT_EQ(k->GetElement(entry->IndexTarget(), index), nullptr) << engine::FormatVariant(index);
  }
}

}  // namespace
