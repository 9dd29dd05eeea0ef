// Method catalogue: registration order, attribute procedures and bodies.
#include "frame/catalogue.h"

namespace ktr {

namespace {
void NoAttrs(std::size_t, const Context&, host::MethodItem&) {}
void NoBody(std::size_t, const Context&, const std::string&, std::shared_ptr<host::ItemEntry>&,
            host::VBool&) {}
}  // namespace

const MethodCatalogue& Methods() {
  static const MethodCatalogue c{{}, NoAttrs, NoBody};
  return c;
}

}  // namespace ktr
