// Catalogues of commands, relations, arrays and collections.
#include "frame/catalogue.h"

namespace ktr {

namespace {
// A describe function that sets nothing on the item it is given.
template <class Obj>
void Nothing(std::size_t, const Context&, Obj&) {}
}  // namespace

const ItemCatalogue<host::Command>& Commands() {
  // An empty name list paired with Nothing gives a catalogue that offers no items. The other three
  // functions below build their catalogues the same way.
  static const ItemCatalogue<host::Command> c{{}, Nothing<host::Command>};
  return c;
}
const ItemCatalogue<host::Relation>& Relations() {
  static const ItemCatalogue<host::Relation> c{{}, Nothing<host::Relation>};
  return c;
}
const ItemCatalogue<host::ArrayItem>& Arrays() {
  static const ItemCatalogue<host::ArrayItem> c{{}, Nothing<host::ArrayItem>};
  return c;
}
const ItemCatalogue<host::CollectionItem>& Collections() {
  static const ItemCatalogue<host::CollectionItem> c{{}, Nothing<host::CollectionItem>};
  return c;
}

}  // namespace ktr
