#include "recfile/port.h"

#include "recfile/state.h"

namespace {

// Nobody watches: a question cannot be answered, so it is declined; what
// would be shown is not.
class UnwatchedPort : public EnginePort {
 public:
  bool Watched() const override { return false; }
  bool AskToWait(const ShortStr&) override { return false; }
  void ShowError(const ShortStr&) override {}
  std::unique_ptr<Progress> OpenProgress(const ShortStr&, const ShortStr&,
                                         int32_t) override {
    return nullptr;
  }
  void DrainKeyboard() override {}
};

}  // namespace

EnginePort& CurrentPort() {
  static UnwatchedPort unwatched;
  return Engine.port != nullptr ? *Engine.port : unwatched;
}

EnginePort* SetPort(EnginePort* port) {
  EnginePort* prev = Engine.port;
  Engine.port = port;
  return prev;
}
