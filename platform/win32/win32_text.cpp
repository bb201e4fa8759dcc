#include "platform/win32/win32_text.h"

#include <windows.h>

namespace platform {

bool WideFromUtf8(std::string_view utf8, std::wstring* out) {
  out->clear();
  // The Windows call reports a length of zero as an error, so empty text is answered here.
  if (utf8.empty()) return true;
  if (utf8.find('\0') != std::string_view::npos) return false;
  const int len = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                    len, nullptr, 0);
  if (n <= 0) return false;
  out->resize(static_cast<size_t>(n));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), len,
                      out->data(), n);
  return true;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int len = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), len, nullptr, 0,
                                    nullptr, nullptr);
  // A failed conversion gives an empty string, which the caller can't tell from empty input.
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), len, out.data(), n, nullptr,
                        nullptr);
  return out;
}

// The counts follow the system's own: `quotes` counts the quotes of the
// quoted part in hand modulo 3 (1: inside quotes; 2: a quote closed it, a
// third right after it is one taken as it is), `backslashes` those right
// before the character in hand.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line) {
  std::vector<std::wstring> args;
  if (line.empty()) return args;
  size_t i = 0;
  const auto blank = [&](size_t at) {
    return at < line.size() && (line[at] == L' ' || line[at] == L'\t');
  };
  // Argument 0, the program's name: no quote or backslash rules.
  std::wstring arg;
  if (line[0] == L'"') {
    for (i = 1; i < line.size() && line[i] != L'"'; ++i) arg += line[i];
    if (i < line.size()) ++i;  // its closing quote
  } else {
    for (; i < line.size() && !blank(i); ++i) arg += line[i];
  }
  args.push_back(arg);
  while (blank(i)) ++i;
  if (i >= line.size()) return args;
  arg.clear();
  int quotes = 0;
  size_t backslashes = 0;
  while (i < line.size()) {
    const wchar_t c = line[i];
    if (blank(i) && quotes == 0) {
      args.push_back(arg);
      arg.clear();
      while (blank(i)) ++i;
      backslashes = 0;
      if (i >= line.size()) return args;
      continue;
    }
    if (c == L'\\') {
      arg += c;
      ++backslashes;
      ++i;
      continue;
    }
    if (c == L'"') {
      // Half the backslashes before it stand; an odd one out escapes it.
      arg.resize(arg.size() - (backslashes + 1) / 2);
      if (backslashes % 2 == 0)
        ++quotes;
      else
        arg += L'"';
      ++i;
      backslashes = 0;
      for (; i < line.size() && line[i] == L'"'; ++i) {
        if (++quotes == 3) {
          arg += L'"';
          quotes = 0;
        }
      }
      if (quotes == 2) quotes = 0;
      continue;
    }
    arg += c;
    backslashes = 0;
    ++i;
  }
  args.push_back(arg);
  return args;
}

}  // namespace platform
