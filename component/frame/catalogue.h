// The catalogue of each item kind, as the routing and registration of the data model see it:
// the item names in registration order and the procedure for the item at a position. Each
// area (variables/, commands/, menus/, methods/) defines its catalogue; the registration
// order exists once, in that definition.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "frame/context.h"
#include "host/items.h"

namespace ktr {

struct VariableCatalogue {
  std::span<const std::string_view> names;
  // Fill the variable's attributes (label, help, class, handling, type, unit, actions).
  void (*attrs)(std::size_t index, const Context& ctx, host::Variable& obj);
  // The validity step alone.
  void (*validity)(std::size_t index, const Context& ctx, host::Variable& obj);
};

template <class Obj>
struct ItemCatalogue {
  std::span<const std::string_view> names;
  void (*describe)(std::size_t index, const Context& ctx, Obj& obj);
};

struct MethodCatalogue {
  std::span<const std::string_view> names;
  void (*attrs)(std::size_t index, const Context& ctx, host::MethodItem& obj);
  // Runs the body. obj is the engine entry of the running method instance.
  void (*execute)(std::size_t index, const Context& ctx, const std::string& name,
                  std::shared_ptr<host::ItemEntry>& obj, host::VBool& inAbort);
};

const VariableCatalogue& Variables();                      // variables/
const ItemCatalogue<host::Command>& Commands();            // commands/
const ItemCatalogue<host::Relation>& Relations();          // commands/
const ItemCatalogue<host::ArrayItem>& Arrays();            // commands/
const ItemCatalogue<host::CollectionItem>& Collections();  // commands/
const ItemCatalogue<host::Menu>& Menus();                  // menus/
const MethodCatalogue& Methods();                          // methods/

}  // namespace ktr
