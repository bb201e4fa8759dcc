// A port for the engine that records what it asks of the person at the
// console, in order: the questions of lock waits (answered from a script,
// or by a routine of the test), the error reports, the progress windows
// with their steps, and the drains of typed input. Installed for its life.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "recfile/port.h"

namespace recfile_test {

class RecordingPort : public EnginePort {
 public:
  enum class Kind { kQuestion, kError };
  struct Call {
    Kind kind;
    std::string text;
    bool operator==(const Call&) const = default;
  };
  // A progress window as the engine drives it: the steps since it opened
  // or was last emptied, and how often it was emptied.
  struct Window {
    std::string title, message;
    int32_t total = 0;
    int32_t stepped = 0;
    int resets = 0;
    bool open = true;
  };

  // answers: "Tak" (true) or not for the questions in turn; once they are
  // used up every question is declined.
  explicit RecordingPort(std::vector<bool> answers = {}, bool watched = true)
      : answers_(std::move(answers)), watched_(watched), prev_(SetPort(this)) {}
  ~RecordingPort() override { SetPort(prev_); }
  RecordingPort(const RecordingPort&) = delete;
  RecordingPort& operator=(const RecordingPort&) = delete;

  bool Watched() const override { return watched_; }
  bool AskToWait(const ShortStr& question) override {
    calls.push_back({Kind::kQuestion, question.Str()});
    if (on_question) return on_question(calls.size());
    return next_ < answers_.size() && answers_[next_++];
  }
  void ShowError(const ShortStr& report) override {
    calls.push_back({Kind::kError, report.Str()});
    if (on_error) on_error(report.Str());
  }
  std::unique_ptr<Progress> OpenProgress(const ShortStr& title,
                                         const ShortStr& message,
                                         int32_t total) override {
    windows.push_back({title.Str(), message.Str(), total});
    return std::make_unique<Shown>(*this, windows.size() - 1);
  }
  void DrainKeyboard() override { ++drains; }

  // The texts of the calls, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Call& c : calls) texts.push_back(c.text);
    return texts;
  }
  // The window open now, or nullptr.
  const Window* OpenWindow() const {
    for (const Window& w : windows)
      if (w.open) return &w;
    return nullptr;
  }

  std::vector<Call> calls;
  std::vector<Window> windows;
  int drains = 0;
  // When set, answers question n (1-based) in place of the script.
  std::function<bool(size_t n)> on_question;
  // When set, called with each error report.
  std::function<void(const std::string&)> on_error;

 private:
  class Shown : public Progress {
   public:
    Shown(RecordingPort& port, size_t index) : port_(port), index_(index) {}
    ~Shown() override { window().open = false; }
    void Step(int32_t d) override { window().stepped += d; }
    void ResetBar() override {
      window().stepped = 0;
      ++window().resets;
    }

   private:
    Window& window() { return port_.windows[index_]; }
    RecordingPort& port_;
    size_t index_;
  };

  std::vector<bool> answers_;
  size_t next_ = 0;
  bool watched_;
  EnginePort* prev_;
};

}  // namespace recfile_test
