// The in-memory file system of the fuzz targets behaves as the host's does
// where the program looks.
#include "tests/support/memory_vfs.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::testing {
namespace {

TEST(MemoryVfsTest, FilesOpenReadWriteAndCut) {
  MemoryVfs vfs;
  vfs.SetFile("a", "0123456789");
  vfs.AddFolder("d");
  File* f = nullptr;
  EXPECT_EQ(vfs.Open("missing", kAccessRead, kShareValueDenyNone, &f), kErrFileNotFound);
  EXPECT_EQ(vfs.Open("d", kAccessRead, kShareValueDenyNone, &f), kErrAccessDenied);
  ASSERT_EQ(vfs.Open("a", kAccessReadWrite, kShareValueDenyNone, &f), kOk);

  char buf[8] = {};
  int32_t done = -1;
  // Only 3 of the 8 bytes asked for lie between offset 7 and the end at 10, and a short read still
  // succeeds. The buffer has no terminator there, so the string is built from the count.
  EXPECT_EQ(vfs.Read(f, 7, buf, 8, &done), kOk);
  EXPECT_EQ(std::string(buf, done), "789");
  EXPECT_EQ(vfs.Read(f, 20, buf, 8, &done), kOk);
  EXPECT_EQ(done, 0);
  // A write past the end fills the gap with zeros: bytes 10 and 11 here, for 14 in all. The
  // expected string needs its length given, or it would end at the first zero.
  EXPECT_EQ(vfs.Write(f, 12, "xy", 2, &done), kOk);
  EXPECT_EQ(vfs.FileBytes("a"), std::string("0123456789\0\0xy", 14));
  EXPECT_EQ(vfs.Truncate(f, 4), kOk);
  int64_t len = 0;
  EXPECT_EQ(vfs.Length(f, &len), kOk);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(vfs.Close(f), kOk);
  EXPECT_EQ(vfs.OpenCount(), 0);
  EXPECT_EQ(vfs.Close(f), kErrInvalidHandle);

  ASSERT_EQ(vfs.Open("a", kAccessRead, kShareValueDenyNone, &f), kOk);
  // The right to write belongs to the open, not to the file: the same file took a write through
  // the earlier open.
  EXPECT_EQ(vfs.Write(f, 0, "z", 1, &done), kErrAccessDenied);
  EXPECT_EQ(vfs.Truncate(f, 0), kErrAccessDenied);
  vfs.Close(f);

  EntryKind kind;
  EXPECT_EQ(vfs.Stat("a", &kind), kOk);
  EXPECT_EQ(kind, EntryKind::kFile);
  EXPECT_EQ(vfs.Stat("d", &kind), kOk);
  EXPECT_EQ(kind, EntryKind::kDirectory);
  EXPECT_EQ(vfs.Stat("b", &kind), kErrFileNotFound);
  // A failed lookup still sets the kind, so the directory left from the call before does not stay.
  EXPECT_EQ(kind, EntryKind::kNone);
}

TEST(MemoryVfsTest, LocksOfTwoOpensConflictWhereTheyOverlap) {
  MemoryVfs vfs;
  vfs.SetFile("a", "");
  File* one = nullptr;
  File* two = nullptr;
  ASSERT_EQ(vfs.Open("a", kAccessReadWrite, kShareValueDenyNone, &one), kOk);
  ASSERT_EQ(vfs.Open("a", kAccessReadWrite, kShareValueDenyNone, &two), kOk);
  // The range is an offset and a length, so bytes 0 to 2147483646 are taken, far past the end of
  // the empty file. The second open is refused the last of them and gets the byte after it.
  EXPECT_EQ(vfs.Lock(one, 0, 2147483647u, true), kOk);
  EXPECT_EQ(vfs.Lock(two, 2147483646u, 1, true), kErrLockViolation);
  EXPECT_EQ(vfs.Lock(two, 2147483647u, 1, true), kOk);
  EXPECT_EQ(vfs.Lock(one, 0, 2147483647u, false), kOk);
  // With false the call unlocks; the range was given up just above, so there is nothing left to
  // release.
  EXPECT_EQ(vfs.Lock(one, 0, 2147483647u, false), kErrLockViolation);
  EXPECT_EQ(vfs.Lock(two, 0, 1024, true), kOk);
  // A closed open lets its locks go.
  vfs.Close(two);
  EXPECT_EQ(vfs.Lock(one, 0, 1024, true), kOk);
  vfs.Close(one);
}

}  // namespace
}  // namespace platform::testing
