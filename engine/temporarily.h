// A value of the data set set for a while: the old one (or its absence) comes back at the end
// of the scope.
#pragma once

#include <string>

#include "engine/engine.h"

namespace engine {

class Temporarily {
 public:
  Temporarily(Engine& e, std::string name, const Variant& value) : e_(e), name_(std::move(name)) {
    had_ = e_.Values().count(name_) != 0;
    old_ = e_.GetValue(name_);
    e_.SetValue(name_, value);
  }
  ~Temporarily() {
    if (had_) {
      e_.SetValue(name_, old_);
    } else {
      e_.ClearValue(name_);
    }
  }
  Temporarily(const Temporarily&) = delete;
  Temporarily& operator=(const Temporarily&) = delete;

 private:
  Engine& e_;
  std::string name_;
  Variant old_;
  bool had_ = false;
};

}  // namespace engine
