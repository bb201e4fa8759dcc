#include "platform/win32/win32_streams.h"

#include <string>

#include "platform/cp852.h"
#include "platform/win32/win32_text.h"

namespace platform {

namespace {

// Bytes or UTF-16 units per write: older consoles and some pipes refuse
// larger calls.
constexpr size_t kPerWrite = 16384;

bool NoHandle(HANDLE h) { return h == nullptr || h == INVALID_HANDLE_VALUE; }

// Each LF not already after a CR gets one in front of it.
template <typename Text>
Text WithCrLf(const Text& text, bool* last_was_cr) {
  Text out;
  out.reserve(text.size() + 8);
  for (const auto c : text) {
    // With "a\r" in one call and "\nb" in the next, the flag is still set at the LF, so no second
    // CR is added.
    if (c == '\n' && !*last_was_cr) out += '\r';
    out += c;
    *last_was_cr = c == '\r';
  }
  return out;
}

// All of a text in writes of at most kPerWrite units: put(data, units,
// &written) is one call of the host's; false once one fails or writes
// nothing.
template <typename Text, typename Put>
bool WriteInParts(const Text& text, Put put) {
  const auto* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    DWORD written = 0;
    const DWORD want = static_cast<DWORD>(left > kPerWrite ? kPerWrite : left);
    if (!put(p, want, &written) || written == 0) return false;
    p += written;
    left -= written;
  }
  return true;
}

}  // namespace

bool IsConsoleHandle(HANDLE h) {
  DWORD mode = 0;
  return !NoHandle(h) && GetConsoleMode(h, &mode) != 0;
}

bool SameFile(HANDLE a, HANDLE b) {
  if (a == b) return true;
  BY_HANDLE_FILE_INFORMATION ia, ib;
  // File indexes are unique only within a volume, hence the serial number; if either query fails,
  // the handles count as different.
  return GetFileInformationByHandle(a, &ia) &&
         GetFileInformationByHandle(b, &ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

void Cp852LineSink::Write(std::string_view utf8) {
  if (NoHandle(out_)) return;
  const std::string bytes = WithCrLf(Utf8ToCp852(utf8), &last_was_cr_);
  if (!WriteInParts(bytes, [&](const char* p, DWORD want, DWORD* put) {
        return WriteFile(out_, p, want, put, nullptr) != 0;
      }))
    failed_ = true;
}

void ConsoleTextSink::Write(std::string_view utf8) {
  if (NoHandle(out_)) return;
  // What is not UTF-8 is shown as the code page would show it: '?'.
  std::wstring wide;
  if (!WideFromUtf8(utf8, &wide)) WideFromUtf8(Cp852ToUtf8(Utf8ToCp852(utf8)), &wide);
  const std::wstring text = WithCrLf(wide, &last_was_cr_);
  if (!WriteInParts(text, [&](const wchar_t* p, DWORD want, DWORD* put) {
        return WriteConsoleW(out_, p, want, put, nullptr) != 0;
      }))
    failed_ = true;
}

ByteSink* NewStreamSink(HANDLE h) {
  if (IsConsoleHandle(h)) return new ConsoleTextSink(h);
  return new Cp852LineSink(h);
}

}  // namespace platform
