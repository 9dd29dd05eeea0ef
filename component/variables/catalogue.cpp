// Variable catalogue: registration order and attribute procedures.
#include "frame/catalogue.h"

namespace ktr {

namespace {
void NoAttrs(std::size_t, const Context&, host::Variable&) {}
}  // namespace

const VariableCatalogue& Variables() {
  static const VariableCatalogue catalogue{{}, NoAttrs, NoAttrs};
  return catalogue;
}

}  // namespace ktr
