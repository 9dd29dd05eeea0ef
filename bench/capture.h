// Capturing the engine calls of a description, and replaying them.
//
// Capture puts a thin proxy in front of every engine object the component sees: each call is
// passed on to the engine unchanged and written to a tape, with the objects it touches named
// by slot (0 kernel, 1 component model, 2 the object being described, then every object an
// engine call returned, in order). Replay makes the same calls, with the same arguments, on
// the same kinds of engine objects, with no component code in between: the floor of what any
// implementation of the description must cost this engine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/refresh.h"

namespace ktrbench {

// Engine objects of one replay, by slot.
class Slots {
 public:
  // Room for n slots. Every slot is written before it is read, so nothing is cleared.
  void Reserve(std::size_t n) {
    if (raw_.size() < n) {
      raw_.resize(n);
      keep_.resize(n);
    }
  }
  void Drop(int s) { keep_[static_cast<std::size_t>(s)].reset(); }
  // Drops the first n slots (what a replay holds to the end).
  void DropFirst(std::size_t n) {
    for (std::size_t i = 0; i < n && i < keep_.size(); ++i) keep_[i].reset();
  }
  template <class I>
  I* Get(int s) const {
    return static_cast<I*>(raw_[static_cast<std::size_t>(s)]);
  }
  // An owning pointer, as the component passes one (an empty slot is "nothing").
  template <class I>
  Ptr<I> Arg(int s) const {
    if (s < 0) return nullptr;
    const auto i = static_cast<std::size_t>(s);
    return Ptr<I>(keep_[i], static_cast<I*>(raw_[i]));
  }
  template <class I>
  void Put(int s, Ptr<I> p) {
    const auto i = static_cast<std::size_t>(s);
    raw_[i] = p.get();
    keep_[i] = std::move(p);
  }

 private:
  std::vector<void*> raw_;
  std::vector<std::shared_ptr<void>> keep_;
};

// The slots one call touches; -1 for none.
struct SlotUse {
  int target;
  int arg;
  int result;
};

struct Tape {
  std::vector<std::function<void(Slots&)>> ops;
  std::vector<std::string> names;  // "Type.Operation" of each call, for the statistics
  std::vector<SlotUse> uses;
  std::vector<std::string> texts;  // the name of the reference a lookup was given, else ""
  // Slots dropped after each call: release[releaseEnd[i-1] .. releaseEnd[i]) after call i.
  std::vector<int> release;
  std::vector<std::uint32_t> releaseEnd;
  int slots = 3;
};

// Names of the variables whose described type the component reads through the kernel
// (Kernel.GetVariable(...) ... Variable.TypeInfo()).
std::vector<std::string> TypeReadsThroughKernel(const Tape& tape);

// Runs one description of `item` through proxies over (kernel, model) and returns the calls
// the component made. `hr` receives the description's result code.
Tape Capture(host::IDDDataModel& dm, const host::KernelPtr& kernel, const host::ModelPtr& model,
             const std::string& name, Root& obj, host::HRESULT* hr);

// Makes the tape's calls on (kernel, model, obj). `slots` is scratch space reused across
// replays.
void Replay(const Tape& tape, Slots& slots, const host::KernelPtr& kernel,
            const host::ModelPtr& model, const Root& obj);

}  // namespace ktrbench
