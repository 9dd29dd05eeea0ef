#include "bench/capture.h"

#include <stdexcept>

#include "bench/host_methods.h"

namespace ktrbench {

namespace {

// The tape being written by the capture in progress.
thread_local Tape* g_tape = nullptr;

int NewSlot() { return g_tape->slots++; }

void Record(const char* type, const char* op, std::function<void(Slots&)> call) {
  g_tape->ops.push_back(std::move(call));
  g_tape->names.push_back(std::string(type) + "." + op);
}

struct ProxyBase {
  virtual ~ProxyBase() = default;
  int slot = -1;
};

template <class I>
struct Proxy : I, ProxyBase {
  using Iface = I;
  Proxy(Ptr<I> r, int s) : real(std::move(r)) { slot = s; }
  Ptr<I> real;
};

// The engine object behind a proxy, and its slot (-1 for nothing).
template <class I>
struct Unwrapped {
  int slot;
  Ptr<I> real;
};
template <class I>
Unwrapped<I> Unwrap(const Ptr<I>& p) {
  if (!p) return {-1, nullptr};
  auto* proxy = dynamic_cast<Proxy<I>*>(p.get());
  if (!proxy) throw std::logic_error("an object that did not come from the engine");
  return {proxy->slot, proxy->real};
}

// A proxy for an engine object just returned in slot `slot`.
#define KB_DECLARE_WRAP(I) Ptr<host::I> Wrap(Ptr<host::I> real, int slot);
KB_INTERFACES(KB_DECLARE_WRAP)
#undef KB_DECLARE_WRAP

template <class I>
class P;

#define PX_SET1(M, A)                                                                           \
  void M(A a) override {                                                                        \
    Record(kType, #M, [s = slot, v = std::decay_t<A>(a)](Slots& S) { S.Get<Iface>(s)->M(v); }); \
    real->M(a);                                                                                 \
  }
#define PX_SET2(M, A, B)                                                                     \
  void M(A a, B b) override {                                                                \
    Record(kType, #M, [s = slot, v = std::decay_t<A>(a), w = std::decay_t<B>(b)](Slots& S) { \
      S.Get<Iface>(s)->M(v, w);                                                              \
    });                                                                                      \
    real->M(a, b);                                                                           \
  }
#define PX_PUT(M, T)                                                                            \
  void M(Ptr<T> a) override {                                                                   \
    auto u = Unwrap(a);                                                                         \
    Record(kType, #M, [s = slot, as = u.slot](Slots& S) { S.Get<Iface>(s)->M(S.Arg<T>(as)); }); \
    real->M(std::move(u.real));                                                                 \
  }
#define PX_PUT_POS(M, T)                                                                         \
  void M(Ptr<T> a, std::int32_t b, std::int32_t c) override {                                    \
    auto u = Unwrap(a);                                                                          \
    Record(kType, #M,                                                                            \
           [s = slot, as = u.slot, b, c](Slots& S) { S.Get<Iface>(s)->M(S.Arg<T>(as), b, c); }); \
    real->M(std::move(u.real), b, c);                                                            \
  }
#define PX_NUM_PUT(M, T)                                                                   \
  void M(std::int32_t n, Ptr<T> a) override {                                              \
    auto u = Unwrap(a);                                                                    \
    Record(kType, #M,                                                                      \
           [s = slot, as = u.slot, n](Slots& S) { S.Get<Iface>(s)->M(n, S.Arg<T>(as)); }); \
    real->M(n, std::move(u.real));                                                         \
  }
#define PX_GET(M, R)                                                                     \
  Ptr<R> M() override {                                                                  \
    const int rs = NewSlot();                                                            \
    Record(kType, #M, [s = slot, rs](Slots& S) { S.Put<R>(rs, S.Get<Iface>(s)->M()); }); \
    return Wrap(real->M(), rs);                                                          \
  }
#define PX_GET_BY(M, R, T)                                    \
  Ptr<R> M(Ptr<T> a) override {                               \
    auto u = Unwrap(a);                                       \
    const int rs = NewSlot();                                 \
    Record(kType, #M, [s = slot, as = u.slot, rs](Slots& S) { \
      S.Put<R>(rs, S.Get<Iface>(s)->M(S.Arg<T>(as)));         \
    });                                                       \
    return Wrap(real->M(std::move(u.real)), rs);              \
  }
#define PX_GET_NUM(M, R)                                                                     \
  Ptr<R> M(std::int32_t n) override {                                                        \
    const int rs = NewSlot();                                                                \
    Record(kType, #M, [s = slot, n, rs](Slots& S) { S.Put<R>(rs, S.Get<Iface>(s)->M(n)); }); \
    return Wrap(real->M(n), rs);                                                             \
  }
#define PX_GET_BY2(M, R, T, A)                                                        \
  Ptr<R> M(Ptr<T> a, A b) override {                                                  \
    auto u = Unwrap(a);                                                               \
    const int rs = NewSlot();                                                         \
    Record(kType, #M, [s = slot, as = u.slot, w = std::decay_t<A>(b), rs](Slots& S) { \
      S.Put<R>(rs, S.Get<Iface>(s)->M(S.Arg<T>(as), w));                              \
    });                                                                               \
    return Wrap(real->M(std::move(u.real), b), rs);                                   \
  }
#define PX_ASK(M, R)                                                         \
  R M() override {                                                           \
    Record(kType, #M, [s = slot](Slots& S) { (void)S.Get<Iface>(s)->M(); }); \
    return real->M();                                                        \
  }
#define PX_ASK_CONST(M, R)                                                   \
  R M() const override {                                                     \
    Record(kType, #M, [s = slot](Slots& S) { (void)S.Get<Iface>(s)->M(); }); \
    return real->M();                                                        \
  }
#define PX_ENV(M)                                                                           \
  Ptr<host::MethodEnvironmentObject> M(Ptr<host::ItemEntry>, const std::string&) override { \
    throw host::HostError(host::E_FAIL, "bench", "method runs are not captured");           \
  }

#define KB_PROXY_METHOD(shape, ...) PX_##shape(__VA_ARGS__)
#define KB_PROXY_CLASS(I)                          \
  template <>                                      \
  class P<host::I> final : public Proxy<host::I> { \
   public:                                         \
    using Proxy::Proxy;                            \
    static constexpr const char* kType = #I;       \
    KB_METHODS_##I(KB_PROXY_METHOD)                \
  };
KB_INTERFACES(KB_PROXY_CLASS)
#undef KB_PROXY_CLASS

#define KB_DEFINE_WRAP(I)                                       \
  Ptr<host::I> Wrap(Ptr<host::I> real, int slot) {              \
    if (!real) return nullptr;                                  \
    return std::make_shared<P<host::I>>(std::move(real), slot); \
  }
KB_INTERFACES(KB_DEFINE_WRAP)
#undef KB_DEFINE_WRAP

template <class I>
void PutRoot(Slots& slots, const Ptr<I>& obj) {
  slots.Put<I>(2, obj);
}

}  // namespace

Tape Capture(host::IDDDataModel& dm, const host::KernelPtr& kernel, const host::ModelPtr& model,
             const std::string& name, Root& obj, host::HRESULT* hr) {
  Tape tape;
  g_tape = &tape;
  struct Done {
    ~Done() { g_tape = nullptr; }
  } done;
  host::KernelPtr k = Wrap(kernel, 0);
  host::ModelPtr m = Wrap(model, 1);
  Root proxied = std::visit([](const auto& p) -> Root { return Wrap(p, 2); }, obj);
  *hr = Describe(dm, k, m, name, proxied);
  return tape;
}

void Replay(const Tape& tape, Slots& slots, const host::KernelPtr& kernel,
            const host::ModelPtr& model, const Root& obj) {
  slots.Resize(static_cast<std::size_t>(tape.slots));
  slots.Put<host::Kernel>(0, kernel);
  slots.Put<host::ComponentModel>(1, model);
  std::visit([&](const auto& p) { PutRoot(slots, p); }, obj);
  for (const auto& op : tape.ops) op(slots);
  slots.Clear();
}

}  // namespace ktrbench
