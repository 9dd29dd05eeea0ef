/*
 * Records the engine calls a description makes, and replays them without the component. Each
 * engine interface gets a generated proxy. The proxy first appends to the thread-local tape a
 * replay closure, the call's "Type.Operation" name, the slots it touches and any lookup text, then
 * forwards the call unchanged. Capture points the tape at a local Tape, wraps the kernel, model
 * and root as slots 0 to 2, runs Describe, then plans when each slot can be dropped. Replay seeds
 * the same three slots, runs the closures in order and drops slots by that plan. Proxy calls
 * dereference the tape, so they may only happen inside Capture.
 */
#include "bench/capture.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "bench/host_methods.h"

namespace ktrbench {

namespace {

// The tape being written by the capture in progress.
thread_local Tape* g_tape = nullptr;

// Slots are numbered in the order engine calls return objects, starting at 3 because Tape::slots
// starts there with 0 to 2 taken; the first returned object gets 3, the next 4.
int NewSlot() { return g_tape->slots++; }

// One call: what it is, the slots it touches (-1 for none), and how to make it again.
void Record(const char* type, const char* op, SlotUse use, std::function<void(Slots&)> call,
            std::string text = {}) {
  // The four vectors grow together, so index i in each describes call i; PlanReleases and
  // TypeReadsThroughKernel index them in parallel.
  g_tape->ops.push_back(std::move(call));
  g_tape->names.push_back(std::string(type) + "." + op);
  g_tape->uses.push_back(use);
  g_tape->texts.push_back(std::move(text));
}

// The name a reference carries, kept with lookups for the statistics of the tape.
template <class T>
std::string NameOf(const Ptr<T>& p) {
  // Only item references have a name to record; any other argument type yields an empty string.
  // Name is asked of the engine object itself, so that read is not written to the tape.
  if constexpr (std::is_same_v<T, host::ItemRef>) {
    return p ? p->Name() : std::string();
  } else {
    (void)p;
    return {};
  }
}

// The slot sits in a base of its own because Proxy<I> also derives from the interface I; it is -1
// until the Proxy constructor sets it.
struct ProxyBase {
  virtual ~ProxyBase() = default;
  int slot = -1;
};

template <class I>
struct Proxy : I, ProxyBase {
  using Iface = I;
  // slot is assigned in the body because a base-class member cannot be named in the derived
  // initializer list.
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
  // A null argument becomes slot -1, which Slots::Arg turns back into null on replay.
  if (!p) return {-1, nullptr};
  auto* proxy = dynamic_cast<Proxy<I>*>(p.get());
  // A non-null object that Wrap did not make has no slot, so no replay could name it, and the
  // capture fails here.
  if (!proxy) throw std::logic_error("an object that did not come from the engine");
  return {proxy->slot, proxy->real};
}

// A proxy for an engine object just returned in slot `slot`.
#define KB_DECLARE_WRAP(I) Ptr<host::I> Wrap(Ptr<host::I> real, int slot);
// Only declared here because proxy methods return Wrap of interfaces that come later in the list;
// the definitions follow once every P specialization is complete, as make_shared needs a complete
// type.
KB_INTERFACES(KB_DECLARE_WRAP)
#undef KB_DECLARE_WRAP

template <class I>
class P;

// clang-format off
#define PX_SET1(M, A)                                                                \
  void M(A a) override {                                                             \
    Record(kType, #M, {slot, -1, -1},                                                \
           [s = slot, v = std::decay_t<A>(a)](Slots& S) { S.Get<Iface>(s)->M(v); }); \
    real->M(a);                                                                      \
  }
// Argument values are captured as std::decay_t copies, so a const std::string& or const Variant&
// parameter is stored by value in the closure and outlives the call. Each call is recorded before
// it is forwarded, so the tape keeps the order in which the component made its calls.
#define PX_SET2(M, A, B)                                                                 \
  void M(A a, B b) override {                                                            \
    Record(kType, #M, {slot, -1, -1},                                                    \
           [s = slot, v = std::decay_t<A>(a), w = std::decay_t<B>(b)](Slots& S) {        \
             S.Get<Iface>(s)->M(v, w);                                                   \
           });                                                                           \
    real->M(a, b);                                                                       \
  }
// Object arguments are recorded by slot, not by pointer: replay fetches its own engine object from
// that slot with Arg, while the capture forwards the unwrapped engine object so the engine never
// receives a proxy.
#define PX_PUT(M, T)                                                                     \
  void M(Ptr<T> a) override {                                                            \
    auto u = Unwrap(a);                                                                  \
    Record(kType, #M, {slot, u.slot, -1},                                                \
           [s = slot, as = u.slot](Slots& S) { S.Get<Iface>(s)->M(S.Arg<T>(as)); });     \
    real->M(std::move(u.real));                                                          \
  }
#define PX_PUT_POS(M, T)                                                                 \
  void M(Ptr<T> a, std::int32_t b, std::int32_t c) override {                            \
    auto u = Unwrap(a);                                                                  \
    Record(kType, #M, {slot, u.slot, -1},                                                \
           [s = slot, as = u.slot, b, c](Slots& S) { S.Get<Iface>(s)->M(S.Arg<T>(as), b, c); }); \
    real->M(std::move(u.real), b, c);                                                    \
  }
#define PX_NUM_PUT(M, T)                                                                 \
  void M(std::int32_t n, Ptr<T> a) override {                                            \
    auto u = Unwrap(a);                                                                  \
    Record(kType, #M, {slot, u.slot, -1},                                                \
           [s = slot, as = u.slot, n](Slots& S) { S.Get<Iface>(s)->M(n, S.Arg<T>(as)); }); \
    real->M(n, std::move(u.real));                                                       \
  }
// The result slot is taken before the engine call, and every call takes a new one even if the
// engine returns the same object again; a null result stays null, and on replay Put stores null in
// that slot.
#define PX_GET(M, R)                                                                     \
  Ptr<R> M() override {                                                                  \
    const int rs = NewSlot();                                                            \
    Record(kType, #M, {slot, -1, rs},                                                    \
           [s = slot, rs](Slots& S) { S.Put<R>(rs, S.Get<Iface>(s)->M()); });            \
    return Wrap(real->M(), rs);                                                          \
  }
// Only this shape passes NameOf, so single-reference lookups record the reference name in texts;
// for Kernel.GetVariable that is the name TypeReadsThroughKernel reports.
#define PX_GET_BY(M, R, T)                                                               \
  Ptr<R> M(Ptr<T> a) override {                                                          \
    auto u = Unwrap(a);                                                                  \
    const int rs = NewSlot();                                                            \
    Record(kType, #M, {slot, u.slot, rs},                                                \
           [s = slot, as = u.slot, rs](Slots& S) {                                       \
             S.Put<R>(rs, S.Get<Iface>(s)->M(S.Arg<T>(as)));                             \
           },                                                                            \
           NameOf(u.real));                                                              \
    return Wrap(real->M(std::move(u.real)), rs);                                         \
  }
#define PX_GET_NUM(M, R)                                                                 \
  Ptr<R> M(std::int32_t n) override {                                                    \
    const int rs = NewSlot();                                                            \
    Record(kType, #M, {slot, -1, rs},                                                    \
           [s = slot, n, rs](Slots& S) { S.Put<R>(rs, S.Get<Iface>(s)->M(n)); });        \
    return Wrap(real->M(n), rs);                                                         \
  }
// The second argument is copied by value and no lookup text is given, so texts stays empty for
// these calls.
#define PX_GET_BY2(M, R, T, A)                                                           \
  Ptr<R> M(Ptr<T> a, A b) override {                                                     \
    auto u = Unwrap(a);                                                                  \
    const int rs = NewSlot();                                                            \
    Record(kType, #M, {slot, u.slot, rs},                                                \
           [s = slot, as = u.slot, w = std::decay_t<A>(b), rs](Slots& S) {               \
             S.Put<R>(rs, S.Get<Iface>(s)->M(S.Arg<T>(as), w));                          \
           });                                                                           \
    return Wrap(real->M(std::move(u.real), b), rs);                                      \
  }
// Queries take no slot; replay makes the call and discards the value, so only its cost is
// reproduced.
#define PX_ASK(M, R)                                                                     \
  R M() override {                                                                       \
    Record(kType, #M, {slot, -1, -1},                                                    \
           [s = slot](Slots& S) { (void)S.Get<Iface>(s)->M(); });                        \
    return real->M();                                                                    \
  }
#define PX_ASK_CONST(M, R)                                                               \
  R M() const override {                                                                 \
    Record(kType, #M, {slot, -1, -1},                                                    \
           [s = slot](Slots& S) { (void)S.Get<Iface>(s)->M(); });                        \
    return real->M();                                                                    \
  }
// Not forwarded: a description that asks for a method environment fails the capture with this
// error instead of recording a call with no replay.
#define PX_ENV(M)                                                                        \
  Ptr<host::MethodEnvironmentObject> M(Ptr<host::ItemEntry>, const std::string&) override { \
    throw host::HostError(host::E_FAIL, "bench", "method runs are not captured");        \
  }

// Turns a list entry such as X(GET, Entry, host::ItemEntry) into PX_GET(Entry, host::ItemEntry).
#define KB_PROXY_METHOD(shape, ...) PX_##shape(__VA_ARGS__)
// kType is the interface name that Record joins with the operation into names like
// "Variable.TypeInfo"; it is maybe_unused for interfaces with an empty method list, such as
// LookupTarget.
#define KB_PROXY_CLASS(I)                                     \
  template <>                                                 \
  class P<host::I> final : public Proxy<host::I> {            \
   public:                                                    \
    using Proxy::Proxy;                                       \
    [[maybe_unused]] static constexpr const char* kType = #I; \
    KB_METHODS_##I(KB_PROXY_METHOD)                           \
  };
KB_INTERFACES(KB_PROXY_CLASS)
#undef KB_PROXY_CLASS

#define KB_DEFINE_WRAP(I)                                         \
  Ptr<host::I> Wrap(Ptr<host::I> real, int slot) {                \
    if (!real) return nullptr;                                    \
    return std::make_shared<P<host::I>>(std::move(real), slot);   \
  }
KB_INTERFACES(KB_DEFINE_WRAP)
#undef KB_DEFINE_WRAP
// clang-format on

// Each object is dropped right after the last call that uses it, as the component drops its
// temporaries; the kernel, the model and the described object stay to the end.
void PlanReleases(Tape& tape) {
  // last[s] becomes the index of the final call touching slot s. Slots 0 to 2 and the -1 markers
  // are skipped, so the fixed slots never enter the plan and Replay drops them at the end.
  std::vector<int> last(static_cast<std::size_t>(tape.slots), -1);
  for (std::size_t i = 0; i < tape.uses.size(); ++i) {
    for (int s : {tape.uses[i].target, tape.uses[i].arg, tape.uses[i].result}) {
      if (s > 2) last[static_cast<std::size_t>(s)] = static_cast<int>(i);
    }
  }
  // An object stays while anything obtained from it is in use (an entry names its item only
  // while the item lives).
  for (std::size_t i = tape.uses.size(); i-- > 0;) {
    const auto& u = tape.uses[i];
    // Walking backwards carries chains through: the call making slot 5 from slot 4 comes after the
    // one making 4 from 3, so it is seen first and raises last[4] before last[4] raises last[3].
    if (u.result > 2 && u.target > 2) {
      auto& parent = last[static_cast<std::size_t>(u.target)];
      parent = std::max(parent, last[static_cast<std::size_t>(u.result)]);
    }
  }
  // Buckets slots by the call after which they go; every slot above 2 is the result of some call,
  // so its last is at least 0.
  std::vector<std::vector<int>> at(tape.ops.size());
  for (std::size_t s = 0; s < last.size(); ++s) {
    if (last[s] >= 0) at[static_cast<std::size_t>(last[s])].push_back(static_cast<int>(s));
  }
  tape.release.clear();
  // releaseEnd holds running ends: if call 0 frees slot 3, call 1 frees nothing and call 2 frees 4
  // and 5, then release is [3, 4, 5] and releaseEnd is [1, 1, 3].
  tape.releaseEnd.assign(tape.ops.size(), 0);
  for (std::size_t i = 0; i < at.size(); ++i) {
    tape.release.insert(tape.release.end(), at[i].begin(), at[i].end());
    tape.releaseEnd[i] = static_cast<std::uint32_t>(tape.release.size());
  }
}

template <class I>
void PutRoot(Slots& slots, const Ptr<I>& obj) {
  // Slot 2, matching Wrap(p, 2) in Capture; the template lets std::visit store whichever
  // alternative Root holds.
  slots.Put<I>(2, obj);
}

}  // namespace

Tape Capture(host::IDDDataModel& dm, const host::KernelPtr& kernel, const host::ModelPtr& model,
             const std::string& name, Root& obj, host::HRESULT* hr) {
  Tape tape;
  // The guard below resets g_tape on every exit, including an exception from Unwrap or an ENV call
  // out of Describe, so it never points at a destroyed tape.
  g_tape = &tape;
  struct Done {
    ~Done() { g_tape = nullptr; }
  } done;
  // This order fixes slots 0, 1 and 2 as Replay seeds them; these wraps take nothing from NewSlot.
  host::KernelPtr k = Wrap(kernel, 0);
  host::ModelPtr m = Wrap(model, 1);
  Root proxied = std::visit([](const auto& p) -> Root { return Wrap(p, 2); }, obj);
  *hr = Describe(dm, k, m, name, proxied);
  // Planned only after Describe returns, since a slot's last use is known only from the whole
  // tape.
  PlanReleases(tape);
  return tape;
}

void Replay(const Tape& tape, Slots& slots, const host::KernelPtr& kernel,
            const host::ModelPtr& model, const Root& obj) {
  // Reserve only grows and clears nothing; leftovers of an earlier replay are never read, because
  // each slot is written first, the first three here and the rest by the call that returns them.
  slots.Reserve(static_cast<std::size_t>(tape.slots));
  slots.Put<host::Kernel>(0, kernel);
  slots.Put<host::ComponentModel>(1, model);
  std::visit([&](const auto& p) { PutRoot(slots, p); }, obj);
  // r runs across all calls: after call i, every entry of release below releaseEnd[i] has been
  // dropped.
  std::uint32_t r = 0;
  for (std::size_t i = 0; i < tape.ops.size(); ++i) {
    tape.ops[i](slots);
    for (const std::uint32_t end = tape.releaseEnd[i]; r < end; ++r) slots.Drop(tape.release[r]);
  }
  // Every other slot was dropped after its last use.
  slots.DropFirst(3);
}

std::vector<std::string> TypeReadsThroughKernel(const Tape& tape) {
  // producer[s] is the call that returned slot s; slots 0 to 2 are never results and stay -1.
  std::vector<int> producer(static_cast<std::size_t>(tape.slots), -1);
  for (std::size_t i = 0; i < tape.uses.size(); ++i) {
    if (tape.uses[i].result >= 0) {
      producer[static_cast<std::size_t>(tape.uses[i].result)] = static_cast<int>(i);
    }
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < tape.names.size(); ++i) {
    if (tape.names[i] != "Variable.TypeInfo") continue;
    // Back along the objects this one came from, to the kernel lookup that started it.
    int op = producer[static_cast<std::size_t>(tape.uses[i].target)];
    // Follows each object back through the call that made it and that call's target. For example,
    // GetVariable (target 0, result 3) then Variable.TypeInfo on 3 stops at once and reports the
    // name GetVariable recorded. A target of 2 or below ends the walk with nothing, so a TypeInfo
    // read on the root Variable is left out.
    while (op >= 0 && tape.names[static_cast<std::size_t>(op)] != "Kernel.GetVariable") {
      const int from = tape.uses[static_cast<std::size_t>(op)].target;
      op = from > 2 ? producer[static_cast<std::size_t>(from)] : -1;
    }
    if (op >= 0) out.push_back(tape.texts[static_cast<std::size_t>(op)]);
  }
  return out;
}

}  // namespace ktrbench
