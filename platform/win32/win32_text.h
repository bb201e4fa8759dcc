// UTF-8, the encoding of names at the seam, to and from UTF-16, the
// encoding of Windows' own calls.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 to UTF-16; false for bytes that are not valid UTF-8 or hold a NUL
// (no file can have such a name).
bool WideFromUtf8(std::string_view utf8, std::wstring* out);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace platform
