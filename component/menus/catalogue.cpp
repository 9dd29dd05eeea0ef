// Menu catalogue: registration order and menu procedures.
#include "frame/catalogue.h"

namespace ktr {

namespace {
void Nothing(std::size_t, const Context&, host::Menu&) {}
}  // namespace

const ItemCatalogue<host::Menu>& Menus() {
  static const ItemCatalogue<host::Menu> c{{}, Nothing};
  return c;
}

}  // namespace ktr
