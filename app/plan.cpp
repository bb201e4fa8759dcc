#include "app/plan.h"

#include <string_view>

#include "app/number.h"
#include "app/words.h"
#include "platform/platform.h"

namespace {

// A listed number is read from at most this many characters.
constexpr size_t kListArgMax = 10;

// The command line; a missing argument reads as an empty one.
class Arguments {
 public:
  explicit Arguments(const std::vector<std::string>& args) : args_(args) {}

  int Count() const { return static_cast<int>(args_.size()); }
  // As the host gives it.
  std::string_view Raw(int i) const {
    return i < Count() ? std::string_view(args_[i]) : std::string_view();
  }
  // As a text of the program (code page 852).
  std::string Text(int i) const { return platform::HostToCp852(Raw(i)); }

 private:
  const std::vector<std::string>& args_;
};

bool IsSwitch(std::string_view arg, char upper, char lower) {
  return arg.size() == 2 && arg[0] == '-' &&
         (arg[1] == upper || arg[1] == lower);
}

// The numbers of a list, up to its end or its first error.
void ReadList(const Arguments& args, Plan* plan) {
  int32_t last = 0;
  for (int index = 2;; ++index) {
    const std::string text = args.Text(index);
    if (text.empty()) return;
    int32_t nr = 0;
    if (text.size() > kListArgMax || !ReadNumber(text, &nr)) {
      plan->error_line = std::string(words::kBadNumber) + text.substr(0, kListArgMax);
      return;
    }
    if (nr <= last) {
      plan->error_line = words::kNotAscending;
      return;
    }
    plan->numbers.push_back(nr);
    last = nr;
  }
}

// The forms that only look at the file: --scan, and --show with its
// numbers (any order; the first malformed one ends them). False for any
// other second argument.
bool ReadLookingForm(const Arguments& args, Plan* plan) {
  const std::string_view form = args.Raw(2);
  if (form == "--log" || form == "--rejestr") {
    plan->form = Form::kLog;
    return true;
  }
  if (form == "--undo" || form == "--cofnij") {
    plan->form = Form::kUndo;
    return true;
  }
  if (form == "--scan" || form == "--szukaj") {
    plan->form = Form::kScan;
    return true;
  }
  if (form != "--show" && form != "--pokaz") return false;
  plan->form = Form::kShow;
  for (int index = 3; index < args.Count(); ++index) {
    const std::string text = args.Text(index);
    int32_t nr = 0;
    if (text.size() > kListArgMax || !ReadNumber(text, &nr)) {
      plan->error_line = std::string(words::kBadNumber) + text.substr(0, kListArgMax);
      return true;
    }
    plan->numbers.push_back(nr);
  }
  if (plan->numbers.empty()) plan->error_line = words::kNoNumbersToShow;
  return true;
}

// The options of waiting and of the exit code, taken out of the
// arguments; what is left is the command line of a form. A value that is
// malformed, missing or too large leaves the reason in option_error.
std::vector<std::string> TakeOptions(const std::vector<std::string>& args,
                                     Plan* plan) {
  std::vector<std::string> rest;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (i == 0 || !options) {
      rest.push_back(args[i]);
      continue;
    }
    if (arg == "--") {
      options = false;
      continue;
    }
    if (arg == "--strict") {
      plan->strict = true;
      continue;
    }
    if (arg == "--dry-run" || arg == "-n") {
      plan->dry_run = true;
      continue;
    }
    std::string_view name;
    for (std::string_view wait : {"--czekaj", "--wait"})
      if (arg == wait || (arg.size() > wait.size() && arg.substr(0, wait.size()) == wait &&
                          arg[wait.size()] == '='))
        name = wait;
    if (name.empty()) {
      rest.push_back(args[i]);
      continue;
    }
    std::string value;
    if (arg.size() > name.size())
      value = std::string(arg.substr(name.size() + 1));
    else if (i + 1 < args.size())
      value = args[++i];
    int32_t minutes = -1;
    if (!ReadNumber(platform::HostToCp852(value), &minutes) || minutes < 0 ||
        minutes > kMaxWaitMinutes) {
      if (plan->option_error.empty()) {
        plan->bad_option = std::string(name);
        plan->option_error = std::string(words::kBadMinutes) + std::to_string(kMaxWaitMinutes) +
                             std::string(words::kBadMinutesValue) + platform::HostToCp852(value) +
                             std::string(words::kBadMinutesEnd);
      }
      continue;
    }
    plan->wait_minutes = minutes;
  }
  return rest;
}

// An argument as a shell takes it back: in double quotes when it holds a
// character that would split or change it.
std::string ShellWord(std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"'$&;|<>()*?[]{}!#~`\\%^") == std::string_view::npos)
    return std::string(arg);
  std::string quoted(1, '"');
  quoted.append(arg);
  quoted += '"';
  return quoted;
}

}  // namespace

Plan ParseArguments(const std::vector<std::string>& args_all) {
  Plan plan;
  plan.command = "recdrop";
  for (size_t i = 1; i < args_all.size(); ++i) {
    plan.command += ' ';
    plan.command += platform::HostToCp852(ShellWord(args_all[i]));
  }
  const std::vector<std::string> args_in = TakeOptions(args_all, &plan);
  const Arguments args(args_in);
  plan.program = std::string(args.Raw(0));
  // Each only as the sole argument: with more after it, it is a file name.
  if (args.Count() == 2 && args.Raw(1) == "--version") {
    plan.form = Form::kVersion;
    return plan;
  }
  if (args.Count() == 2 && args.Raw(1) == "--help") {
    plan.form = Form::kHelp;
    return plan;
  }
  if (args.Raw(1).find('?') != std::string_view::npos ||
      !plan.option_error.empty()) {
    plan.form = Form::kUsage;
    return plan;
  }
  // The usage text for a file alone still names the file: it may have a
  // pass to finish.
  plan.file = std::string(args.Raw(1));
  if (args.Raw(2).empty()) {
    plan.form = Form::kUsage;
    return plan;
  }

  if (ReadLookingForm(args, &plan)) return plan;
  const std::string_view form = args.Raw(2);
  if (IsSwitch(form, 'Z', 'z')) {
    const bool good = ReadNumber(args.Text(3), &plan.from) &&
                      ReadNumber(args.Text(4), &plan.to) && plan.from <= plan.to;
    plan.form = good ? Form::kRange : Form::kBadRange;
  } else if (IsSwitch(form, 'T', 't')) {
    plan.form = Form::kTail;
    if (!ReadNumber(args.Text(3), &plan.tail) || plan.tail < 1)
      plan.error_line = words::kBadTailNumber;
  } else {
    plan.form = Form::kList;
    ReadList(args, &plan);
  }
  return plan;
}

int64_t Plan::RemovalCount() const {
  if (form == Form::kRange) return int64_t{to} - from + 1;
  return form == Form::kList ? static_cast<int64_t>(numbers.size()) : 0;
}

int32_t Plan::Position(int64_t i) const {
  // Every removal of a range takes the record that then stands at NrOd's
  // place. The place before the smallest number lies below the 32-bit
  // range; it is refused like every other negative position.
  if (form == Form::kRange) return from > INT32_MIN ? from - 1 : INT32_MIN;
  return numbers[static_cast<size_t>(i)] - 1;
}

std::vector<RemovalRun> Plan::RunsFrom(int64_t i) const {
  if (form == Form::kRange) return {RemovalRun{Position(i), RemovalCount() - i}};
  std::vector<RemovalRun> runs;
  for (int64_t j = i; j < RemovalCount(); ++j) runs.push_back(RemovalRun{Position(j), 1});
  return runs;
}

std::string Plan::Label(int64_t i) const {
  if (form != Form::kList) return {};
  return std::string(words::kListLabel) + std::to_string(numbers[static_cast<size_t>(i)]) + " ";
}
