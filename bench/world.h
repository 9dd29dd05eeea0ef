// The measured world, built once per process: the engine with its data set, the items by
// kind, the captured calls of every description, and the null engine.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/capture.h"
#include "bench/null_engine.h"
#include "bench/refresh.h"

namespace ktrbench {

struct World {
  std::unique_ptr<engine::Engine> engine;
  host::IDDDataModel* dm = nullptr;
  host::KernelPtr kernel;
  host::ModelPtr model;
  std::vector<engine::ItemInfo> items;  // registration order
  std::vector<Tape> tapes;              // the calls of each item's description, same order
  std::vector<Tape> emptyTapes;         // the same with every call doing nothing
  NullEngine null;
  std::vector<Tape> nullTapes;  // the calls each description makes against the null engine
  std::size_t recordedCalls = 0;
  std::size_t nullCalls = 0;
  int nullFailures = 0;
  // The engine's own log of the component's calls matched the log of the replay, call for
  // call (how many lines were compared).
  bool replayMatches = false;
  std::size_t comparedLines = 0;
  std::vector<std::string> residentTables;  // code tables the kernel holds described
  std::vector<std::string> diagnostics;     // reported by the component during a refresh
};

// The reference engine as it is, with its data set and its items; nothing captured.
World PlainWorld();

// Built on first use. Raises on any failure of the set-up.
World& TheWorld();

// The items of `kind` (-1: all) with their positions in World::items.
std::vector<std::size_t> Positions(const World& w, std::int32_t kind);

// Fresh objects for the items at `positions`, `reps` times over.
std::vector<Root> FreshObjects(World& w, const std::vector<std::size_t>& positions, int reps);
std::vector<Root> NullObjects(World& w, const std::vector<std::size_t>& positions, int reps);

// The measured passes: each describes the items at `positions` `reps` times, taking the
// objects from `roots` in order. Not inlined, so instruction counters can single them out.
int ComponentPass(World& w, const std::vector<std::size_t>& positions, int reps,
                  std::vector<Root>& roots);
void ReplayPass(World& w, const std::vector<std::size_t>& positions, int reps,
                std::vector<Root>& roots, Slots& slots);
// The replay loop alone: the same tapes with every call doing nothing.
void LoopPass(World& w, const std::vector<std::size_t>& positions, int reps,
              std::vector<Root>& roots, Slots& slots);
int NullPass(World& w, const std::vector<std::size_t>& positions, int reps,
             std::vector<Root>& roots);

}  // namespace ktrbench
