// RecordFile on real files: naming, opening, counting, positioning,
// reading, writing, cutting, and the error protocol.
#include <cstring>
#include <string>
#include <vector>

#include "tests/recfile/engine_fixture.h"

namespace recfile_test {
namespace {

using platform::EntryKind;

// Exercises a RecordFile on real files in a temporary directory, with the file system calls
// passing through the fixture's FaultVfs, which counts them and injects failures, and with pauses
// recorded by the fake clock. A typical test writes known records, runs Init, Open and the
// operation in question, checks the return value together with lastError, then closes the file and
// reads its records or length back from disk. The call counters accumulate over a test, so they
// are reset after set-up or at the start of a case wherever a count must belong to one operation.
// The fixture puts Engine and the previous file system back afterwards.
class RecordFileTest : public EngineTest {};

TEST_F(RecordFileTest, InitSettlesSizeModeAndNameWithoutTouchingTheFile) {
  RecordFile f;
  f.Init(Path(), 0);
  EXPECT_EQ(f.recordSize, 1);
  EXPECT_EQ(f.openMode, 0x42);
  EXPECT_FALSE(f.isOpen);
  EXPECT_FALSE(f.locked);
  EXPECT_EQ(f.fileName, Path());
  EXPECT_EQ(vfs.calls.Total(), 0);

  // LocalMode turns the share constants to 0, so the 0x40 part of 0x42 drops out and 0x02 remains.
  // Init runs again because the mode is settled there.
  LocalMode();
  f.Init(Path(), kSize);
  EXPECT_EQ(f.openMode, 0x02);
  EXPECT_EQ(f.recordSize, kSize);
}

// A name of any length opens the file it names, not the one its first 79
// characters name; fileName, the name as it is shown, keeps those 79 (in
// code page 852 characters).
TEST_F(RecordFileTest, NamesOfAnyLengthOpenTheWholeName) {
  // Lengths are in characters, not bytes: the two-byte letter gives a host name with more bytes
  // than its code page 852 form.
  struct Case {
    int length;  // of the whole name, in code page 852 characters
    std::string letter;
  };
  const std::string prefix = dir.path() + "/";
  for (const Case& c : {Case{79, "a"}, Case{80, "a"}, Case{100, "a"},
                        Case{200, "a"}, Case{100, "\xC5\xBC"} /* "ż", 2 bytes */}) {
    SCOPED_TRACE(c.length);
    std::string name = prefix;
    // Starting from the prefix's byte count is right only for an ASCII directory path, and the
    // path must be shorter than 79 characters for the padding to give the wanted length.
    for (size_t i = prefix.size(); i < static_cast<size_t>(c.length); ++i)
      name += c.letter;
    WriteRecords(name, 2);
    // What the first 79 characters name exists too, with one record.
    const std::string shown(platform::HostTextPrefix(name, 79, 1 << 20));
    // At length 79 both names are the same, and writing the one-record file would overwrite the
    // two records just written.
    if (shown != name) WriteRecords(shown, 1);

    RecordFile f;
    f.Init(name, kSize);
    // Code page 852 uses one byte per character, so cutting at 79 bytes cuts at 79 characters.
    EXPECT_EQ(f.fileName, platform::HostToCp852(name).substr(0, 79));
    ASSERT_TRUE(f.Open()) << f.lastError;
    // The decoy holds one record, so a count of 2 shows that the whole name was opened. The
    // removal below must likewise leave id 1 here and the decoy's id 0 untouched.
    EXPECT_EQ(f.RecordCount(), 2);
    EXPECT_TRUE(f.RemoveRecord(0));
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(RecordIds(name), std::vector<int>{1});
    if (shown != name) {
      EXPECT_EQ(RecordIds(shown), std::vector<int>{0});
    }
  }
}

TEST_F(RecordFileTest, OpenFailsAtOnceUnlessTheFileIsShared) {
  std::filesystem::create_directory(Path("folder"));
  struct Case {
    std::string name;
    int code;
  };
  // A missing file, a missing folder on the way and a directory in place of a file each give their
  // own code, and none of them is retried.
  for (const Case& c : {Case{"missing.3", platform::kErrFileNotFound},
                        Case{"nowhere/2019W417.3", platform::kErrPathNotFound},
                        Case{"folder", platform::kErrAccessDenied}}) {
    vfs.calls = {};
    RecordFile f;
    f.Init(Path(c.name), kSize);
    EXPECT_FALSE(f.Open()) << c.name;
    EXPECT_EQ(f.lastError, c.code) << c.name;
    EXPECT_FALSE(f.isOpen);
    EXPECT_EQ(vfs.calls.open, 1) << c.name;
    EXPECT_TRUE(host.clock.sleeps.empty()) << c.name;
  }
  // The file is never created.
  EXPECT_FALSE(std::filesystem::exists(Path("missing.3")));
}

TEST_F(RecordFileTest, OpenRetriesSharingViolationsOnly) {
  WriteRecords(Path(), 3);
  struct Case {
    int refusals;
    int code;
    bool opens;
    int opens_tried;
    int pauses;
  };
  // Open makes one try and up to 30 retries, with a pause of 50 before each retry. So 31 refusals
  // use up every try, 30 leave the last one to succeed, and 5 give 6 opens with 5 pauses. Access
  // denied ends it after the first try.
  for (const Case& c : {
           Case{1000, platform::kErrSharingViolation, false, 31, 30},
           Case{31, platform::kErrSharingViolation, false, 31, 30},
           Case{30, platform::kErrSharingViolation, true, 31, 30},
           Case{5, platform::kErrSharingViolation, true, 6, 5},
           Case{3, platform::kErrAccessDenied, false, 1, 0},
       }) {
    vfs.calls = {};
    vfs.FailOpens(c.refusals, c.code);
    host.clock.sleeps.clear();
    RecordFile f;
    f.Init(Path(), kSize);
    EXPECT_EQ(f.Open(), c.opens) << c.refusals;
    // A success after refusals must leave lastError at 0, not at the code of the last refusal.
    EXPECT_EQ(f.lastError, c.opens ? 0 : c.code) << c.refusals;
    EXPECT_EQ(vfs.calls.open, c.opens_tried) << c.refusals;
    EXPECT_EQ(host.clock.sleeps, std::vector<int>(c.pauses, 50)) << c.refusals;
    EXPECT_EQ(vfs.last_access, platform::kAccessReadWrite);
    EXPECT_EQ(vfs.last_share, platform::kShareValueDenyNone);
    if (f.isOpen) {
      EXPECT_TRUE(f.Close());
    }
    // The case with 1000 refusals spends only 31 of them; the rest must not reach later opens.
    vfs.ClearFaults();
  }
}

TEST_F(RecordFileTest, RecordCountIgnoresAPartialRecord) {
  // 2500 bytes are two records of 1024 and 452 bytes over, which do not count.
  for (auto [bytes, count] : {std::pair{0, 0}, {1023, 0}, {2500, 2}}) {
    {
      // The inner block closes the stream before Open, so the file has its full length when it is
      // counted.
      std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
      out << std::string(static_cast<size_t>(bytes), 'r');
    }
    RecordFile f;
    f.Init(Path(), kSize);
    ASSERT_TRUE(f.Open());
    EXPECT_EQ(f.RecordCount(), count) << bytes;
    EXPECT_EQ(f.lastError, 0);
    EXPECT_TRUE(f.Close());
  }
}

// A read that finds no whole record gives zeros and FALSE; when nothing
// failed, lastError stays 0.
TEST_F(RecordFileTest, ReadRecordZeroFillsWhatIsNotAWholeRecord) {
  RecordFile f;
  OpenRecords(f, 2, 452);  // 2500 bytes
  struct Case {
    int32_t position;
    bool ok;
    int error;
    int fault;  // code of an injected read fault, or 0
  };
  // Record 2 starts at byte 2048 and has only 452 bytes; record 3 would start at 3072, past the
  // end. Both are refused without an error code, unlike the injected fault on record 0.
  for (const Case& c : {Case{1, true, 0, 0}, Case{2, false, 0, 0},
                        Case{3, false, 0, 0},
                        Case{0, false, platform::kErrReadFault,
                             platform::kErrReadFault}}) {
    if (c.fault != 0) vfs.FailReadRecord(c.position, kSize, c.fault);
    // Filled with 0xFF so that zeros found afterwards can only come from the read.
    std::string buf(kSize, '\xFF');
    ASSERT_TRUE(f.SeekRecord(c.position));
    EXPECT_EQ(f.ReadRecord(buf.data()), c.ok) << c.position;
    EXPECT_EQ(f.lastError, c.error) << c.position;
    // transferred counts records, not bytes.
    EXPECT_EQ(f.transferred, c.ok ? 1 : 0) << c.position;
    EXPECT_EQ(buf, c.ok ? RecordBytes(c.position) : std::string(kSize, '\0'))
        << c.position;
  }
  EXPECT_TRUE(f.Close());
}

TEST_F(RecordFileTest, ConsecutiveReadsAndWritesMoveOnByARecord) {
  RecordFile f;
  OpenRecords(f, 4);
  std::string buf(kSize, '\0');
  ASSERT_TRUE(f.ReadRecordAt(1, buf.data()));
  EXPECT_EQ(buf, RecordBytes(1));
  // The read at 1 left the position at 2, so this plain read returns record 2. In the same way the
  // plain write below lands on record 1.
  ASSERT_TRUE(f.ReadRecord(buf.data()));
  EXPECT_EQ(buf, RecordBytes(2));

  const std::string seven = RecordBytes(7);
  ASSERT_TRUE(f.WriteRecordAt(0, seven.data()));
  EXPECT_EQ(f.transferred, 1);
  ASSERT_TRUE(f.WriteRecord(seven.data()));
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), (std::vector<int>{7, 7, 2, 3}));
}

TEST_F(RecordFileTest, WriteOnAReadOnlyOpenFails) {
  WriteRecords(Path(), 2);
  RecordFile f;
  f.Init(Path(), kSize);
  // Set between Init, which would overwrite it, and Open, which uses it.
  f.openMode = static_cast<uint8_t>(ModeRead + ShareDenyNone);
  ASSERT_TRUE(f.Open());
  const std::string seven = RecordBytes(7);
  EXPECT_FALSE(f.WriteRecordAt(0, seven.data()));
  EXPECT_NE(f.lastError, 0);
  EXPECT_EQ(f.transferred, 0);
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), (std::vector<int>{0, 1}));
}

// TruncateHere cuts at the position, drops a partial record behind it,
// never lengthens the file, and flushes.
TEST_F(RecordFileTest, TruncateHereCutsButNeverLengthens) {
  struct Case {
    int records, extra;
    int32_t position;
    int64_t length;
  };
  // Position 50 in a file of 20 records changes nothing, while 10 records and 500 bytes, 10740 in
  // all, are cut at 10 to 10240.
  for (const Case& c : {Case{20, 0, 50, 20 * kSize}, Case{20, 0, 20, 20 * kSize},
                        Case{20, 0, 12, 12 * kSize}, Case{10, 500, 10, 10 * kSize},
                        Case{3, 0, 0, 0}}) {
    RecordFile f;
    OpenRecords(f, c.records, c.extra);
    // Reset after opening, so that the sync counted below belongs to TruncateHere.
    vfs.calls = {};
    EXPECT_TRUE(f.SeekRecord(c.position));
    EXPECT_TRUE(f.TruncateHere()) << c.position;
    EXPECT_EQ(f.lastError, 0);
    EXPECT_GE(vfs.calls.sync, 1) << "not flushed";
    EXPECT_EQ(f.RecordCount(), c.length / kSize);
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(FileLength(Path()), c.length) << c.position;
  }
}

TEST_F(RecordFileTest, SeekRecordTakesNoSystemCallAndRefusesNegatives) {
  RecordFile f;
  OpenRecords(f, 2);
  vfs.calls = {};
  // Seeking only settles the position; whether a record exists there shows at the next read, write
  // or cut.
  EXPECT_TRUE(f.SeekRecord(0x7FFFFFFF));  // far beyond the end: accepted
  EXPECT_FALSE(f.SeekRecord(-1));
  EXPECT_EQ(f.lastError, kErrNegativeSeek);
  EXPECT_EQ(vfs.calls.Total(), 0);
  EXPECT_TRUE(f.Close());
}

// 2^31 records of 1024 bytes lie beyond 32 bits: the position is 64-bit.
TEST_F(RecordFileTest, PositionsBeyondFourGigabytesReachTheFile) {
  RecordFile f;
  OpenRecords(f, 1);
  // 0x400000 * 1024 is 2^32, which would wrap to 0 in 32 bits: the write would then hit record 0
  // and the count would stay 1.
  const int32_t far = 0x400000;  // byte 4 GiB
  const std::string rec = RecordBytes(far);
  ASSERT_TRUE(f.WriteRecordAt(far, rec.data()));
  EXPECT_EQ(f.RecordCount(), far + 1);
  std::string buf(kSize, '\0');
  ASSERT_TRUE(f.ReadRecordAt(far, buf.data()));
  EXPECT_EQ(buf, rec);
  // Cutting at record 1 brings the file back from just over 4 GiB to 1024 bytes.
  ASSERT_TRUE(f.SeekRecord(1));
  ASSERT_TRUE(f.TruncateHere());
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(FileLength(Path()), kSize);
}

TEST_F(RecordFileTest, OperationsOnAClosedFileFailWith103) {
  RecordFile f;
  f.Init(Path(), kSize);
  std::string buf(kSize, '\xFF');
  struct Case {
    const char* what;
    bool (*op)(RecordFile&, std::string&);
  };
  for (const Case& c : {
           Case{"Close", [](RecordFile& r, std::string&) { return r.Close(); }},
           Case{"SeekRecord",
                [](RecordFile& r, std::string&) { return r.SeekRecord(0); }},
           Case{"TruncateHere",
                [](RecordFile& r, std::string&) { return r.TruncateHere(); }},
           Case{"ReadRecord",
                [](RecordFile& r, std::string& b) { return r.ReadRecord(b.data()); }},
           Case{"WriteRecord",
                [](RecordFile& r, std::string& b) { return r.WriteRecord(b.data()); }},
       }) {
    // Cleared for each case, so the code must be set by this operation and not left over from the
    // one before.
    f.lastError = 0;
    EXPECT_FALSE(c.op(f, buf)) << c.what;
    EXPECT_EQ(f.lastError, platform::kErrFileNotOpen) << c.what;
  }
  EXPECT_EQ(buf, std::string(kSize, '\0'));  // the failed read zeroed it
  EXPECT_FALSE(f.Flush());
  // The refusal comes from RecordFile itself, before any call reaches the file system.
  EXPECT_EQ(vfs.calls.Total(), 0);
}

TEST_F(RecordFileTest, CloseAndFinishRelease) {
  RecordFile f;
  OpenRecords(f, 2);
  // Finish has to give up this lock as well as close the file.
  ASSERT_TRUE(f.LockAllWaiting(WaitNone));
  EXPECT_TRUE(f.Finish());
  EXPECT_FALSE(f.isOpen);
  EXPECT_FALSE(f.locked);
  EXPECT_EQ(vfs.calls.close, 1);
  // Opened only after Finish; its whole-file lock would be refused if any part of the range were
  // still held. It bypasses the counting file system, so it does not disturb the close count.
  Competitor other(Path());
  EXPECT_TRUE(other.LockWholeFile());
}

TEST_F(RecordFileTest, CreatePromptIsTheCentredQuestion) {
  RecordFile f;
  // The prompt needs neither Init nor an open file.
  EXPECT_EQ(f.CreatePrompt().Str(), "\x03Utworzy\x86 nowy ?");  // "Utworzyć nowy ?"
}

}  // namespace
}  // namespace recfile_test
