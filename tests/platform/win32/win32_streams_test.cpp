// Standard streams as the Windows program writes text to them: a console
// shows the letters right in any of its code pages, a file gets code page
// 852 bytes with CR LF.
#include "platform/win32/win32_streams.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <memory>
#include <string>

#include "tests/platform/win32/own_console.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

using platform::testing::PathOf;
using platform::testing::RanInAConsoleOfItsOwn;
using platform::testing::TempDir;

// "DOSTĘP BLOKOWANY SIECIOWO", then "Próba usunięcia", as UTF-8.
const std::string kReport =
    "DOST\xC4\x98P BLOKOWANY SIECIOWO\nPr\xC3\xB3"
    "ba usuni\xC4\x99" "cia\n";

// Reads the first 40 cells of row y and drops the trailing blanks, so a longer row would come back
// cut; the report's longer line takes 25.
std::u16string RowText(HANDLE out, SHORT y) {
  CHAR_INFO cells[40];
  SMALL_RECT rect{0, y, 39, y};
  EXPECT_TRUE(ReadConsoleOutputW(out, cells, COORD{40, 1}, COORD{0, 0}, &rect));
  std::u16string text;
  for (const CHAR_INFO& c : cells) text += static_cast<char16_t>(c.Char.UnicodeChar);
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

TEST(StreamSinkTest, AConsoleShowsTheLettersInEachCodePage) {
  // The output code page belongs to the console, not to the process, so changing it in a shared
  // console would reach the other programs there.
  if (RanInAConsoleOfItsOwn()) return;
  // Neither 437 nor 850 has U+0118 or U+0119, so bytes in those code pages could not give the
  // letters expected below.
  for (const UINT cp : {437u, 850u, 65001u}) {
    ASSERT_TRUE(SetConsoleOutputCP(cp)) << cp;
    // A fresh buffer for each code page starts with its cursor at 0, 0, which puts the report in
    // rows 0 and 1.
    const HANDLE out = CreateConsoleScreenBuffer(
        GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    const std::unique_ptr<ByteSink> sink(NewStreamSink(out));
    sink->Write(kReport);
    EXPECT_FALSE(sink->Failed());
    EXPECT_EQ(RowText(out, 0), u"DOST\u0118P BLOKOWANY SIECIOWO") << cp;
    EXPECT_EQ(RowText(out, 1), u"Pr\u00F3ba usuni\u0119cia") << cp;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out, &info);
    EXPECT_EQ(info.dwCursorPosition.X, 0) << "each line starts at the left";
    EXPECT_EQ(info.dwCursorPosition.Y, 2);
    CloseHandle(out);
  }
}

TEST(StreamSinkTest, AFileGetsCodePage852WithCrLf) {
  TempDir dir;
  const std::string path = dir.Path("err.txt");
  // Share mode 0 keeps others from opening the file, so the handle must be closed before the
  // stream below can read it.
  const HANDLE file =
      CreateFileW(PathOf(path).c_str(), GENERIC_WRITE, 0, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    const std::unique_ptr<ByteSink> sink(NewStreamSink(file));
    sink->Write(kReport);
    // A line end that already has its CR must not get a second one.
    sink->Write("already\r\n");
    EXPECT_FALSE(sink->Failed());
  }
  CloseHandle(file);
  // Binary mode, as text mode would turn CR LF into LF and hide the difference.
  std::ifstream in(PathOf(path), std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  // The literal is split after \xA2 and \xA9 because the b or c that follows would count as
  // another hex digit.
  EXPECT_EQ(bytes,
            "DOST\xA8P BLOKOWANY SIECIOWO\r\nPr\xA2"
            "ba usuni\xA9" "cia\r\nalready\r\n");
}

TEST(StreamSinkTest, AWriteThatFailsIsKept) {
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  // With its only read end closed, the pipe refuses the write.
  CloseHandle(read_end);
  const std::unique_ptr<ByteSink> sink(NewStreamSink(write_end));
  sink->Write("Koniec usuwania\n");
  EXPECT_TRUE(sink->Failed());
  CloseHandle(write_end);
  // No stream at all takes everything.
  Cp852LineSink none(nullptr);
  none.Write("x\n");
  EXPECT_FALSE(none.Failed());
}

}  // namespace
}  // namespace platform
