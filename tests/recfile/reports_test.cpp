// The critical report: the text it gives the port and the end of the program.
#include <cstdio>
#include <string>

#include "tests/recfile/engine_fixture.h"

namespace recfile_test {
namespace {

// Hex digits only, so that a death test can match it as it is.
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

// Writes an error report to standard error, where the death test finds it.
void PrintReport(const std::string& text) {
  std::fprintf(stderr, "error %s\n", Hex(text).c_str());
}

class CriticalReportTest : public EngineTest {};

TEST_F(CriticalReportTest, ACountThatCannotBeReadIsShownAndEndsTheProgram) {
  WriteRecords(Path(), 3);
  struct Case {
    bool open;
    int length_fault;
    int shown_code;
  };
  for (const Case& c : {Case{false, 0, platform::kErrFileNotOpen},
                        Case{true, platform::kErrReadFault,
                             platform::kErrReadFault}}) {
    RecordFile f;
    f.Init(Path(), kSize);
    if (c.open) {
      ASSERT_TRUE(f.Open());
    }
    vfs.FailLength(c.length_fault);
    // "Błąd krytyczny" / "FileSize(name)" / "IoResult #code" / "DosError #0".
    // Where a death test runs in a new process (Windows), the name is that
    // process's own temporary folder: any name is taken there.
    const std::string before = "\x03" "B\x88\xA5" "d krytyczny\r\x03" "FileSize(";
    const std::string after = ")\r\x03IoResult #" + std::to_string(c.shown_code) +
                              "\r\x03" "DosError #0";
#ifdef _WIN32
    const std::string name = "\\w*";
#else
    const std::string name = Hex(f.fileName.View());
#endif
    EXPECT_EXIT(
        {
          RecordingPort port;
          port.on_error = &PrintReport;
          f.RecordCount();
        },
        testing::ExitedWithCode(2), "error " + Hex(before) + name + Hex(after))
        << c.shown_code;
    vfs.ClearFaults();
    if (c.open) {
      EXPECT_TRUE(f.Close());
    }
  }
}

}  // namespace
}  // namespace recfile_test
