/*
 * Builds one do-nothing implementation of every host interface from the interface and method
 * lists, and hands out one shared instance of each. Tag<I> selects the Null overload for an
 * interface, so a getter can return the null object of its result type. MakeNullEngine pairs the
 * kernel's and the component model's null objects.
 */
#include "bench/null_engine.h"

#include "bench/host_methods.h"

namespace ktrbench {

namespace {

using host::Ptr;

template <class I>
struct Tag {};

// All Null overloads are declared before the classes because each null class's getters call Null
// for other interfaces.
#define KB_DECLARE_NULL(I) Ptr<host::I> Null(Tag<host::I>);
KB_INTERFACES(KB_DECLARE_NULL)
#undef KB_DECLARE_NULL

template <class I>
class N;

#define NX_SET1(M, A) \
  void M(A) override {}
#define NX_SET2(M, A, B) \
  void M(A, B) override {}
#define NX_PUT(M, T) \
  void M(Ptr<T>) override {}
#define NX_PUT_POS(M, T) \
  void M(Ptr<T>, std::int32_t, std::int32_t) override {}
#define NX_NUM_PUT(M, T) \
  void M(std::int32_t, Ptr<T>) override {}
#define NX_GET(M, R) \
  Ptr<R> M() override { return Null(Tag<R>{}); }
#define NX_GET_BY(M, R, T) \
  Ptr<R> M(Ptr<T>) override { return Null(Tag<R>{}); }
#define NX_GET_NUM(M, R) \
  Ptr<R> M(std::int32_t) override { return Null(Tag<R>{}); }
#define NX_GET_BY2(M, R, T, A) \
  Ptr<R> M(Ptr<T>, A) override { return Null(Tag<R>{}); }
// Value queries return a value-initialized R, such as 0 or an empty string.
#define NX_ASK(M, R) \
  R M() override { return R{}; }
#define NX_ASK_CONST(M, R) \
  R M() const override { return R{}; }
// Environment getters differ from the other getters: they return nullptr, not a null object.
#define NX_ENV(M)                                                                           \
  Ptr<host::MethodEnvironmentObject> M(Ptr<host::ItemEntry>, const std::string&) override { \
    return nullptr;                                                                         \
  }

// Pastes the method's shape onto NX_, so a method listed with shape GET expands through NX_GET
// with the remaining arguments.
#define KB_NULL_METHOD(shape, ...) NX_##shape(__VA_ARGS__)
#define KB_NULL_CLASS(I)                    \
  template <>                               \
  class N<host::I> final : public host::I { \
   public:                                  \
    KB_METHODS_##I(KB_NULL_METHOD)          \
  };
// One final specialization of N per interface, in which every method is an override with an empty
// body or an empty result.
KB_INTERFACES(KB_NULL_CLASS)
#undef KB_NULL_CLASS

#define KB_DEFINE_NULL(I)                                           \
  Ptr<host::I> Null(Tag<host::I>) {                                 \
    static const Ptr<host::I> one = std::make_shared<N<host::I>>(); \
    return one;                                                     \
  }
KB_INTERFACES(KB_DEFINE_NULL)
#undef KB_DEFINE_NULL

}  // namespace

NullEngine MakeNullEngine() {
  return {Null(Tag<host::Kernel>{}), Null(Tag<host::ComponentModel>{})};
}

}  // namespace ktrbench
