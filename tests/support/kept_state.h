// A layer's state kept around a test: saved as one value when the object is
// made and put back when it goes, whatever the test changed in between.
#pragma once

namespace platform::testing {

template <class State>
class KeptState {
 public:
  explicit KeptState(State& live) : live_(live), saved_(live) {}
  ~KeptState() { live_ = saved_; }
  KeptState(const KeptState&) = delete;
  KeptState& operator=(const KeptState&) = delete;

 private:
  State& live_;
  State saved_;
};

}  // namespace platform::testing
