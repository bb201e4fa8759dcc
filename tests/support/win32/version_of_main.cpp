// version_of FILE
//
// Prints what Explorer shows of a program's version resource and what its
// manifest declares, one "name=value" a line: FileVersion, ProductVersion,
// FileDescription, ProductName, OriginalFilename and LegalCopyright (the
// strings of the first translation), Fixed (the fixed file version, four
// numbers), and SupportedOS (how many operating systems the manifest
// names). Exit code 1 when the file has no version resource, 2 for bad
// arguments.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Narrow(const wchar_t* w) {
  std::string s;
  for (; w != nullptr && *w != 0; ++w) s += *w < 0x80 ? static_cast<char>(*w) : '?';
  return s;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 2) {
    std::fprintf(stderr, "usage: version_of FILE\n");
    return 2;
  }
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
  if (size == 0) {
    std::printf("no version resource\n");
    return 1;
  }
  std::vector<char> data(size);
  if (!GetFileVersionInfoW(argv[1], 0, size, data.data())) return 1;
  struct Translation {
    WORD language, codepage;
  };
  Translation* tr = nullptr;
  UINT len = 0;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&tr), &len) ||
      len < sizeof *tr)
    return 1;
  wchar_t block[64];
  for (const wchar_t* name : {L"FileVersion", L"ProductVersion", L"FileDescription",
                              L"ProductName", L"OriginalFilename", L"LegalCopyright"}) {
    std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\%ls", tr->language,
                  tr->codepage, name);
    wchar_t* value = nullptr;
    UINT n = 0;
    VerQueryValueW(data.data(), block, reinterpret_cast<void**>(&value), &n);
    std::printf("%s=%s\n", Narrow(name).c_str(), n > 0 ? Narrow(value).c_str() : "");
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) &&
      len >= sizeof *fixed)
    std::printf("Fixed=%u.%u.%u.%u\n",
                static_cast<unsigned>(HIWORD(fixed->dwFileVersionMS)),
                static_cast<unsigned>(LOWORD(fixed->dwFileVersionMS)),
                static_cast<unsigned>(HIWORD(fixed->dwFileVersionLS)),
                static_cast<unsigned>(LOWORD(fixed->dwFileVersionLS)));

  int supported = 0;
  const HMODULE module =
      LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module != nullptr) {
    const HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(1),
                                    MAKEINTRESOURCEW(24));  // RT_MANIFEST
    if (res != nullptr) {
      const char* text = static_cast<const char*>(LockResource(LoadResource(module, res)));
      const std::string manifest(text, SizeofResource(module, res));
      for (size_t at = 0; (at = manifest.find("<supportedOS ", at)) != std::string::npos;
           ++at)
        ++supported;
    }
    FreeLibrary(module);
  }
  std::printf("SupportedOS=%d\n", supported);
  return 0;
}
