/*
 * Each conversion calls Windows twice: first without a buffer to learn the length, then to fill a
 * string of that size.
 */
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

}  // namespace platform
