#include "bench/world.h"

#include <set>
#include <stdexcept>

namespace ktrbench {

World PlainWorld() {
  World w;
  w.engine = LoadEngine();
  LoadDataSet(*w.engine);
  w.dm = &w.engine->component().model();
  w.kernel = w.engine->KernelObject();
  w.model = w.engine->ModelObject();
  w.items = ItemsOf(*w.engine, -1);
  return w;
}

namespace {

World Build() {
  World w = PlainWorld();
  auto all = Positions(w, -1);

  // A first refresh fills what the engine computes once (array and collection lookups).
  {
    auto roots = FreshObjects(w, all, 1);
    if (int failed = ComponentPass(w, all, 1, roots)) {
      throw std::runtime_error(std::to_string(failed) + " descriptions failed");
    }
  }
  auto& diag = w.engine->Diagnostics();
  const std::size_t diagBefore = diag.size();
  {
    auto roots = FreshObjects(w, all, 1);
    ComponentPass(w, all, 1, roots);
  }
  w.diagnostics.assign(diag.begin() + static_cast<std::ptrdiff_t>(diagBefore), diag.end());

  // The calls of each description.
  auto captureAll = [&] {
    w.tapes.clear();
    w.recordedCalls = 0;
    for (const auto& item : w.items) {
      Root obj = FreshObject(*w.engine, item);
      host::HRESULT hr = host::S_OK;
      w.tapes.push_back(Capture(*w.dm, w.kernel, w.model, item.name, obj, &hr));
      if (host::Failed(hr)) throw std::runtime_error("capture of " + item.name + " failed");
      w.recordedCalls += w.tapes.back().ops.size();
    }
  };
  captureAll();
  // The kernel hands out code tables described (descriptions copy texts from them). The
  // reference engine does that by describing the table through the component at every
  // request, which would put component work inside the engine calls of the floor; here the
  // kernel holds each table described once, as an engine with a resident model does.
  std::set<std::string> tables;
  for (const auto& t : w.tapes) {
    for (auto& name : TypeReadsThroughKernel(t)) tables.insert(name);
  }
  for (const auto& name : tables) {
    w.engine->OverrideVariable(name, w.engine->DescribeVariable(name));
    w.residentTables.push_back(name);
  }
  if (!tables.empty()) captureAll();
  for (const auto& t : w.tapes) {
    Tape e = t;
    for (auto& op : e.ops) op = [](Slots&) {};
    w.emptyTapes.push_back(std::move(e));
  }

  // The replay makes the very calls the component makes: the engine's own log of both runs
  // must be the same, line for line.
  auto& rec = w.engine->Recording();
  {
    auto roots = FreshObjects(w, all, 1);
    rec.log.clear();
    rec.on = true;
    ComponentPass(w, all, 1, roots);
    rec.on = false;
  }
  std::vector<std::string> byComponent = std::move(rec.log);
  {
    auto roots = FreshObjects(w, all, 1);
    Slots slots;
    rec.log.clear();
    rec.on = true;
    ReplayPass(w, all, 1, roots, slots);
    rec.on = false;
  }
  w.replayMatches = byComponent == rec.log;
  w.comparedLines = byComponent.size();
  rec.log.clear();

  // The null engine, and what the component calls of it.
  w.null = MakeNullEngine();
  for (const auto& item : w.items) {
    Root obj = FreshObject(*w.null.model, item.kind);
    host::HRESULT hr = host::S_OK;
    w.nullTapes.push_back(Capture(*w.dm, w.null.kernel, w.null.model, item.name, obj, &hr));
    if (host::Failed(hr)) ++w.nullFailures;
    w.nullCalls += w.nullTapes.back().ops.size();
  }
  return w;
}

}  // namespace

World& TheWorld() {
  static World w = Build();
  return w;
}

std::vector<std::size_t> Positions(const World& w, std::int32_t kind) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < w.items.size(); ++i) {
    if (kind < 0 || w.items[i].kind == kind) out.push_back(i);
  }
  return out;
}

std::vector<Root> FreshObjects(World& w, const std::vector<std::size_t>& positions, int reps) {
  std::vector<Root> roots;
  roots.reserve(positions.size() * static_cast<std::size_t>(reps));
  for (int r = 0; r < reps; ++r) {
    for (auto i : positions) roots.push_back(FreshObject(*w.engine, w.items[i]));
  }
  return roots;
}

std::vector<Root> NullObjects(World& w, const std::vector<std::size_t>& positions, int reps) {
  std::vector<Root> roots;
  roots.reserve(positions.size() * static_cast<std::size_t>(reps));
  for (int r = 0; r < reps; ++r) {
    for (auto i : positions) roots.push_back(FreshObject(*w.null.model, w.items[i].kind));
  }
  return roots;
}

__attribute__((noinline)) int ComponentPass(World& w, const std::vector<std::size_t>& positions,
                                            int reps, std::vector<Root>& roots) {
  int failed = 0;
  std::size_t n = 0;
  for (int r = 0; r < reps; ++r) {
    for (auto i : positions) {
      if (host::Failed(Describe(*w.dm, w.kernel, w.model, w.items[i].name, roots[n++]))) ++failed;
    }
  }
  return failed;
}

__attribute__((noinline)) void ReplayPass(World& w, const std::vector<std::size_t>& positions,
                                          int reps, std::vector<Root>& roots, Slots& slots) {
  std::size_t n = 0;
  for (int r = 0; r < reps; ++r) {
    for (auto i : positions) Replay(w.tapes[i], slots, w.kernel, w.model, roots[n++]);
  }
}

__attribute__((noinline)) void LoopPass(World& w, const std::vector<std::size_t>& positions,
                                        int reps, std::vector<Root>& roots, Slots& slots) {
  std::size_t n = 0;
  for (int r = 0; r < reps; ++r) {
    for (auto i : positions) Replay(w.emptyTapes[i], slots, w.kernel, w.model, roots[n++]);
  }
}

__attribute__((noinline)) int NullPass(World& w, const std::vector<std::size_t>& positions,
                                       int reps, std::vector<Root>& roots) {
  int failed = 0;
  std::size_t n = 0;
  for (int r = 0; r < reps; ++r) {
    for (auto i : positions) {
      if (host::Failed(Describe(*w.dm, w.null.kernel, w.null.model, w.items[i].name, roots[n++]))) {
        ++failed;
      }
    }
  }
  return failed;
}

}  // namespace ktrbench
