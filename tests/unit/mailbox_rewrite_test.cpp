// The header rewrite against golden files, and what a failure at any read or write leaves behind.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/file_ops.h"
#include "mailbox/exchange.h"
#include "mailbox/rewrite.h"
#include "resources/resource_ids.h"
#include "tests/unit/mailbox_test_support.h"

namespace retracer {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// One row of rewrite/cases.tsv. The file's columns come in a different order than these members:
// name, input, mode, offset, result, Message-Id, subject, then the value. The brace list in
// LoadCases maps one to the other. A result of 0 means the rewrite is expected to succeed and to
// have an .expected file.
struct GoldenCase {
  std::string name, input, mode, value;
  int32_t offset = 0;
  int32_t result = 0;
  std::string messageId, subject;  // what the index entry says of the message
};

// Skips empty lines and lines that start with '#'. Each other line is cut at its first seven tabs,
// and everything after the seventh tab goes to the value, tabs included. For example,
// "a\tm.mbx\tdate\t5\t0\t<m>\ts\tMon, 1" gives name "a", offset 5, result 0, Message-Id "<m>",
// subject "s" and value "Mon, 1".
std::vector<GoldenCase> LoadCases() {
  const std::optional<std::string> text = ReadFileBytes(testing::MailboxFixtureDir() + "rewrite/cases.tsv");
  // This is an EXPECT, not an ASSERT, because gtest's ASSERT macros only work in functions that
  // return void. A missing file yields an empty text and no cases, which the ASSERT_GE in the test
  // then reports.
  EXPECT_TRUE(text.has_value());
  std::vector<GoldenCase> out;
  std::istringstream in(text.value_or(""));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    size_t start = 0;
    for (int i = 0; i < 7; ++i) {
      const size_t tab = line.find('\t', start);
      f.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    // std::stoi throws on an offset or result column that is not a number, so a malformed row ends
    // the test with an exception instead of running with a default.
    out.push_back({f[0], f[1], f[2], line.substr(start), std::stoi(f[3]), std::stoi(f[4]), f[5], f[6]});
  }
  return out;
}

// Only the exact words "thread" and "date" pick their modes; any other word, a misspelling
// included, runs as rmProperty.
int ModeOf(const std::string& name) { return name == "thread" ? rmThread : name == "date" ? rmDate : rmProperty; }

// Builds an index entry with only the offset, Message-Id and subject set. Every other field stays
// default-constructed, and the empty defaults mean the entry names no Message-Id or subject to
// check against.
TBeckyIdxFormat At(int32_t offset, std::string messageId = "", std::string subject = "") {
  TBeckyIdxFormat e;
  e.Offset = offset;
  e.MessageId = std::move(messageId);
  e.Subject = std::move(subject);
  return e;
}

// Each case: the input mailbox, the offset of the message, mode and value, and the expected backup file byte
// for byte. The mailbox itself must come out unchanged, whatever the buffer size.
TEST(RewriteMailHeader, MatchesTheGoldenFiles) {
  const std::vector<GoldenCase> cases = LoadCases();
  // The lower bound keeps an empty or truncated cases file from passing with nothing tested.
  ASSERT_GE(cases.size(), 10u);
  for (const GoldenCase& c : cases) {
    const std::string dir = testing::MailboxFixtureDir() + "rewrite/";
    const std::optional<std::string> input = ReadFileBytes(dir + c.input);
    ASSERT_TRUE(input) << c.name;
    const std::optional<std::string> expected = ReadFileBytes(dir + c.name + ".expected");
    // An .expected file must exist for exactly the cases expected to succeed; a stray or missing
    // one fails here, before any rewrite runs.
    ASSERT_EQ(expected.has_value(), c.result == 0) << c.name;
    // With buffers of 2 and 7 bytes, lines and CR LF pairs are split across reads; with the larger
    // ones, many lines arrive in one read. The result and the backup must be the same for every
    // size.
    for (const size_t buffer : {2, 7, 1024, 65536}) {
      TempFolder tmp;
      const std::string mbx = tmp.path() + "InBox.mbx";
      const std::string rbk = tmp.path() + "InBox.rbk";
      WriteFileBytes(mbx, *input);
      // Seeding the .rbk with known text makes any write on a failing case visible, and shows on
      // success that the backup was fully replaced.
      WriteFileBytes(rbk, "the backup of an earlier change");
      std::vector<int> shown;
      RewriteOptions options;
      options.bufferSize = buffer;
      // Collects the ids of the messages the rewrite would show; no golden case may show any.
      options.showMessage = [&](int id) { shown.push_back(id); };
      const int32_t result =
          RewriteMailHeader(mbx, At(c.offset, c.messageId, c.subject), c.value, ModeOf(c.mode), options);
      EXPECT_EQ(result, c.result) << c.name << " buffer " << buffer;
      EXPECT_EQ(ReadFileBytes(mbx), input) << c.name << ": the mailbox is never written";
      EXPECT_TRUE(shown.empty()) << c.name;
      if (c.result == 0) {
        EXPECT_EQ(ReadFileBytes(rbk), expected) << c.name << " buffer " << buffer;
      } else {
        EXPECT_EQ(ReadFileBytes(rbk), "the backup of an earlier change") << c.name << ": nothing was written";
      }
    }
  }
}

// The first four commas split Resent, Reply, Priority and Color, and everything after the fourth
// comma goes to MsgId, commas included. With fewer commas, the missing middle parts stay empty.
// For example, "0,1,2,255,<a,b@x>" keeps "<a,b@x>" whole.
TEST(RewriteMailHeader, PropertyValuesSplitAtTheFirstFourCommas) {
  const struct {
    std::string value;
    PropertyParts parts;
  } cases[] = {
      {"0,1,2,255,<a,b@x>", {"0", "1", "2", "255", "<a,b@x>"}},
      {"1,0,3,0,", {"1", "0", "3", "0", ""}},
      {"1,1", {"1", "", "", "", "1"}},  // a missing comma: the Message-Id takes what is left
      {"", {"", "", "", "", ""}},
      {",,,,", {"", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    const PropertyParts p = SplitPropertyValue(c.value);
    EXPECT_EQ(p.Resent, c.parts.Resent) << c.value;
    EXPECT_EQ(p.Reply, c.parts.Reply) << c.value;
    EXPECT_EQ(p.Priority, c.parts.Priority) << c.value;
    EXPECT_EQ(p.Color, c.parts.Color) << c.value;
    EXPECT_EQ(p.MsgId, c.parts.MsgId) << c.value;
  }
}

// Covers an empty path, a file that does not exist, a negative offset, mode 3 and an offset that
// is not a message start. Each is expected to return -1 without a message and without creating
// Box.rbk. The last call shows that the same mailbox, offset and mode succeed, so each refusal
// comes from the one argument changed.
TEST(RewriteMailHeader, RefusesQuietlyWithoutAMailboxOrAMessage) {
  TempFolder tmp;
  const std::string mbx = tmp.path() + "Box.mbx";
  int shown = 0;
  RewriteOptions options;
  options.showMessage = [&](int) { ++shown; };
  EXPECT_EQ(RewriteMailHeader("", At(0), "x", rmDate, options), -1);
  EXPECT_EQ(RewriteMailHeader(mbx, At(0), "x", rmDate, options), -1);
  WriteFileBytes(mbx, "From: a\r\n\r\nbody\r\n");
  EXPECT_EQ(RewriteMailHeader(mbx, At(-1), "x", rmDate, options), -1);
  EXPECT_EQ(RewriteMailHeader(mbx, At(0), "x", 3, options), -1);
  EXPECT_EQ(RewriteMailHeader(mbx, At(1), "x", rmDate, options), -1);  // "rom: a" is no message start
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(fs::Exists(tmp.path() + "Box.rbk"));
  EXPECT_EQ(RewriteMailHeader(mbx, At(0), "x", rmDate, options), 0);
}

// The header lines are far longer than the 4096-byte buffer: a 300000-byte Subject, a 200000-byte
// References with a 70000-byte continuation, and a 100000-byte field name. Each line must be
// carried or dropped as a whole.
TEST(RewriteMailHeader, LongHeaderLinesAreStreamedWhole) {
  TempFolder tmp;
  const std::string mbx = tmp.path() + "Box.mbx";
  const std::string longSubject = "Subject: " + std::string(300000, 's');
  const std::string longRefs = "References: " + std::string(200000, 'r');
  const std::string longName = std::string(100000, 'n') + ": value";  // its colon lies past any head
  const std::string before = "From: a\r\n\r\nfirst\r\n";
  const std::string header = "From: b\r\n" + longSubject + "\r\n" + longRefs + "\r\n " + std::string(70000, 'c') +
                             "\r\n" + longName + "\r\n";
  const std::string after = "\r\nbody\r\nFrom: c\r\n\r\n";
  WriteFileBytes(mbx, before + header + after);
  RewriteOptions options;
  options.bufferSize = 4096;
  // The offset is the size of the first message, where "From: b" starts. The entry's subject is
  // the same 300000 's' characters, so the entry matches the message it names.
  ASSERT_EQ(RewriteMailHeader(mbx, At(static_cast<int32_t>(before.size()), "", std::string(300000, 's')), "<p>",
                              rmThread, options),
            0);
  // The expected backup is the whole mailbox. In it, the old References line and its continuation
  // are gone, the other lines are kept whole, and In-Reply-To and References naming "<p>" stand
  // last before the blank line.
  EXPECT_EQ(ReadFileBytes(tmp.path() + "Box.rbk"),
            before + "From: b\r\n" + longSubject + "\r\n" + longName + "\r\nIn-Reply-To: <p>\r\nReferences: <p>\r\n" +
                after);
}

// ---- failures while the copy is made ----

// Files through the real file system, with a read or a write that fails on request.
class FaultyStorage final : public MailboxStorage {
 public:
  // reads and writes are counted over every source and sink opened through this storage. So
  // failReadAt = n fails the n-th Read call overall, whichever file it reads.
  int failReadAt = 0;   // 1-based; 0: never
  int failWriteAt = 0;
  bool failFinish = false;
  // Fires when the read counter reaches 2, after one block has already been delivered, so the file
  // changes while the copy is under way.
  std::function<void()> duringRead;  // runs at the second read
  // A default-constructed Status counts as success: the "done" row passes {} for all three and
  // expects Status::Ok().
  Status openStatus, createStatus, moveStatus;  // a failure to open, create or rename when set
  int reads = 0;
  int writes = 0;

  // When openStatus is set, it is reported without touching the file. Otherwise the real file is
  // opened and wrapped, so its reads are counted and can fail; a failing real open returns its own
  // status and a null source.
  std::unique_ptr<ByteSource> OpenRead(const std::string& path, Status& status) override {
    status = openStatus;
    if (!status) return nullptr;
    auto inner = FileMailboxStorage().OpenRead(path, status);
    return inner ? std::make_unique<Source>(std::move(inner), *this) : nullptr;
  }
  std::unique_ptr<ByteSink> Create(const std::string& path, Status& status) override {
    status = createStatus;
    if (!status) return nullptr;
    auto inner = FileMailboxStorage().Create(path, status);
    return inner ? std::make_unique<Sink>(std::move(inner), *this) : nullptr;
  }
  // While moveStatus is a success, the base class performs the real move; when it is set, that
  // failure is returned and nothing is moved.
  Status MoveReplace(const std::string& from, const std::string& to) override {
    return moveStatus ? MailboxStorage::MoveReplace(from, to) : moveStatus;
  }

 private:
  class Source final : public ByteSource {
   public:
    Source(std::unique_ptr<ByteSource> inner, FaultyStorage& s) : inner_(std::move(inner)), s_(s) {}
    size_t Read(char* data, size_t n) override {
      // The counter goes up before anything else, so a failing read and the duringRead hook both
      // count as reads.
      if (++s_.reads == 2 && s_.duringRead) s_.duringRead();
      // The failing read still returns half a block, and Failed() turns true. A reader that takes
      // a short read for the end of the file without checking Failed() would copy a truncated
      // mailbox.
      if (s_.reads == s_.failReadAt) {
        failed_ = true;
        return inner_->Read(data, n / 2);  // part of the block arrives, then the error
      }
      return inner_->Read(data, n);
    }
    bool Seek(uint64_t offset) override { return inner_->Seek(offset); }
    // Once set, failed_ never clears. The real file's own errors are reported as well.
    bool Failed() const override { return failed_ || inner_->Failed(); }

   private:
    std::unique_ptr<ByteSource> inner_;
    FaultyStorage& s_;
    bool failed_ = false;
  };
  class Sink final : public ByteSink {
   public:
    Sink(std::unique_ptr<ByteSink> inner, FaultyStorage& s) : inner_(std::move(inner)), s_(s) {}
    bool Write(const char* data, size_t n) override {
      // On the chosen write, half the block really reaches the temporary file before false is
      // returned, so the code under test is left with a partial copy on disk.
      if (++s_.writes == s_.failWriteAt) {
        inner_->Write(data, n / 2);  // a disk that fills up in the middle of a block
        return false;
      }
      return inner_->Write(data, n);
    }
    // The real Finish runs first, so the file is closed even when failFinish makes the result
    // false.
    bool Finish() override { return inner_->Finish() && !s_.failFinish; }

   private:
    std::unique_ptr<ByteSink> inner_;
    FaultyStorage& s_;
  };
};

// Each test gets a fresh temporary folder holding a three-message InBox.mbx and an InBox.rbk with
// kEarlier. The tests rewrite the second message.
class RewriteFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    mbx = tmp.path() + "InBox.mbx";
    rbk = tmp.path() + "InBox.rbk";
    // The name of the temporary copy; after any failure it must not exist.
    fresh = tmp.path() + "InBox.rbktmp";
    WriteFileBytes(mbx, original);
    WriteFileBytes(rbk, kEarlier);
  }
  // After a failure: the mailbox as it was, the backup of the earlier change still there, no partial copy.
  void ExpectFilesAsTheyWere(const std::string& what) {
    EXPECT_EQ(ReadFileBytes(mbx), original) << what;
    EXPECT_EQ(ReadFileBytes(rbk), kEarlier) << what << ": the only copy of the text before the earlier change";
    EXPECT_FALSE(fs::Exists(fresh)) << what;
  }

  // Runs the rewrite of the second message through `storage` with small buffers.
  int32_t Run(FaultyStorage& storage) {
    // The 16-byte buffer makes the small mailbox take many reads and writes, which gives the fault
    // tests many distinct points to fail at.
    RewriteOptions options;
    options.storage = &storage;
    options.bufferSize = 16;
    options.showMessage = [&](int id) { shown.push_back(id); };
    // kFirst.size() is where the second message's "From:" starts. "<old@x>" matches that message's
    // Message-Id line, so the entry names the message at the offset.
    return RewriteMailHeader(mbx, At(static_cast<int32_t>(kFirst.size()), "<old@x>"), "1,1,2,255,<new@x>", rmProperty,
                             options);
  }

  const std::string kFirst = "From: a@example.com\r\nSubject: one\r\n\r\nBody one.\r\n";
  // The second message carries X-Priority, Message-Id and an X-Becky-Color line with a
  // continuation, so a property rewrite meets a folded line. The third message follows, so it must
  // be copied through unchanged.
  const std::string original = kFirst +
                               "From: b@example.com\r\nSubject: two\r\nX-Priority: 5\r\nMessage-Id: <old@x>\r\n"
                               "X-Becky-Color: 12\r\n  continued\r\n\r\nBody two.\r\n"
                               "From: c@example.com\r\n\r\nBody three.\r\n";
  const std::string kEarlier = "the backup of an earlier change";
  TempFolder tmp;
  std::string mbx, rbk, fresh;
  std::vector<int> shown;
};

// A clean run first counts the writes, then the backup is reset, because that run replaced it.
// Each later run fails one write, 1 through totalWrites. A final run, totalWrites + 1, fails only
// Finish. Every run must return -1, show the internal-error message once, and leave the files as
// they were.
TEST_F(RewriteFaults, AWriteErrorAtAnyWriteLeavesTheMailboxAndTheEarlierBackup) {
  FaultyStorage clean;
  ASSERT_EQ(Run(clean), 0);
  WriteFileBytes(rbk, kEarlier);
  const int totalWrites = clean.writes;
  // More than 20 writes means the 16-byte buffer really spreads the copy over many failure points.
  ASSERT_GT(totalWrites, 20);
  for (int n = 1; n <= totalWrites + 1; ++n) {
    FaultyStorage storage;
    if (n <= totalWrites) {
      storage.failWriteAt = n;
    } else {
      storage.failFinish = true;  // the data does not reach the disk
    }
    shown.clear();
    EXPECT_EQ(Run(storage), -1) << "write " << n;
    EXPECT_EQ(shown, std::vector<int>{IDS_MBX_INTERNAL_ERROR}) << "write " << n;
    ExpectFilesAsTheyWere("write " + std::to_string(n));
  }
}

TEST_F(RewriteFaults, AReadErrorAtAnyReadLeavesTheMailboxAndTheEarlierBackup) {
  FaultyStorage clean;
  ASSERT_EQ(Run(clean), 0);
  WriteFileBytes(rbk, kEarlier);
  const int totalReads = clean.reads;
  // Same sweep as for writes, one run per Read call the clean run made. A source has no Finish
  // step, so there is no extra run.
  for (int n = 1; n <= totalReads; ++n) {
    FaultyStorage storage;
    storage.failReadAt = n;
    shown.clear();
    EXPECT_EQ(Run(storage), -1) << "read " << n;
    EXPECT_EQ(shown, std::vector<int>{IDS_MBX_INTERNAL_ERROR}) << "read " << n;
    ExpectFilesAsTheyWere("read " + std::to_string(n));
  }
}

// The files are not checked with ExpectFilesAsTheyWere, because the append changes the mailbox
// itself; only the backup and the temporary copy must be untouched.
TEST_F(RewriteFaults, AMailboxWrittenWhileItIsCopiedGivesNoBackup) {
  FaultyStorage storage;
  // The host appends a mail while the copy is being made.
  storage.duringRead = [&] {
    std::FILE* f = fs::Open(mbx, "ab");
    std::fputs("From: new@example.com\r\n\r\nNew mail.\r\n", f);
    std::fclose(f);
  };
  EXPECT_EQ(Run(storage), -1);
  EXPECT_EQ(shown, std::vector<int>{IDS_MBX_INTERNAL_ERROR});
  EXPECT_EQ(ReadFileBytes(rbk), kEarlier);
  EXPECT_FALSE(fs::Exists(fresh));
}

// Each failure keeps the system's reason, and a failure to open is no longer the same answer as "no
// message there": the tool can show its internal-error message for the one and the index's for the other.
TEST_F(RewriteFaults, TheStatusSaysWhyAndKeepsTheSystemsError) {
  // RewriteHeader returns a Status rather than an int. Each row makes one storage step fail, and
  // the expected Status carries both the code and the number given with it. Only the failed move
  // shows the internal-error message; the earlier refusals show none.
  const auto entry = At(static_cast<int32_t>(kFirst.size()), "<old@x>");
  const auto run = [&](FaultyStorage& storage, const TBeckyIdxFormat& e, const std::string& path) {
    RewriteOptions options;
    options.storage = &storage;
    options.showMessage = [&](int id) { shown.push_back(id); };
    return RewriteHeader(path, e, "x", rmDate, options);
  };
  const struct {
    const char* name;
    Status openRead, create, move;
    TBeckyIdxFormat entry;
    bool noMailbox;
    Status expected;
    std::vector<int> shown;
  } cases[] = {
      {"done", {}, {}, {}, entry, false, Status::Ok(), {}},
      {"no mailbox", {}, {}, {}, entry, true, Status(StatusCode::kNoMailbox), {}},
      {"not a message", {}, {}, {}, At(3), false, Status(StatusCode::kNotAMessage), {}},
      {"mailbox locked", Status(StatusCode::kAccessDenied, 13), {}, {}, entry, false,
       Status(StatusCode::kAccessDenied, 13), {}},
      {"copy not created", {}, Status(StatusCode::kDiskFull, 28), {}, entry, false, Status(StatusCode::kDiskFull, 28),
       {}},
      {"backup not replaced", {}, {}, Status(StatusCode::kAccessDenied, 5), entry, false,
       Status(StatusCode::kAccessDenied, 5), {IDS_MBX_INTERNAL_ERROR}},
  };
  for (const auto& c : cases) {
    FaultyStorage storage;
    storage.openStatus = c.openRead;
    storage.createStatus = c.create;
    storage.moveStatus = c.move;
    shown.clear();
    // Missing.mbx is never created, so the real open finds no file.
    const Status status = run(storage, c.entry, c.noMailbox ? tmp.path() + "Missing.mbx" : mbx);
    EXPECT_EQ(status, c.expected) << c.name;
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(ReadFileBytes(mbx), original) << c.name;
    // Only failures are checked against the original files, because the "done" row replaces the
    // backup; the next line resets it for the following row.
    if (!c.expected.ok()) ExpectFilesAsTheyWere(c.name);
    WriteFileBytes(rbk, kEarlier);
  }
}

// Status codes map to message ids. kOk gives 0, and kIndexUnusable, kMailNotFound and kRefused
// have ids of their own. The other codes fall back to the id passed as the second argument, here
// IDS_DATE_INTERNAL_ERROR.
TEST(ToolMessageFor, OneTableFromStatusToMessage) {
  const struct {
    StatusCode code;
    int message;
  } cases[] = {
      {StatusCode::kOk, 0},
      {StatusCode::kIndexUnusable, IDS_INDEX_NOT_FOUND},
      {StatusCode::kMailNotFound, IDS_MAIL_NOT_IN_INDEX},
      {StatusCode::kRefused, IDS_MBX_REFUSED},
      {StatusCode::kNotAMessage, IDS_DATE_INTERNAL_ERROR},
      {StatusCode::kNoMailbox, IDS_DATE_INTERNAL_ERROR},
      {StatusCode::kAccessDenied, IDS_DATE_INTERNAL_ERROR},
      {StatusCode::kIoError, IDS_DATE_INTERNAL_ERROR},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToolMessageFor(Status(c.code), IDS_DATE_INTERNAL_ERROR), c.message) << StatusCodeName(c.code);
}

// ---- the message at the offset must be the entry's, and its header must be one that can be cut apart ----

class RewriteGuards : public ::testing::Test {
 protected:
  // Runs the rewrite on `mailbox` and checks that a refusal left every file as it was.
  int32_t Run(const std::string& mailbox, const TBeckyIdxFormat& entry, const std::string& value, int mode,
              const std::string& what) {
    const std::string mbx = tmp.path() + "Box.mbx", rbk = tmp.path() + "Box.rbk";
    WriteFileBytes(mbx, mailbox);
    WriteFileBytes(rbk, "earlier backup");
    // Runs with default options, so the real storage and the default buffer are used. Every call
    // rewrites both files, so the cases do not affect one another.
    const int32_t result = RewriteMailHeader(mbx, entry, value, mode);
    EXPECT_EQ(ReadFileBytes(mbx), mailbox) << what;
    if (result != 0) {
      EXPECT_EQ(ReadFileBytes(rbk), "earlier backup") << what;
      EXPECT_FALSE(fs::Exists(tmp.path() + "Box.rbktmp")) << what;
    }
    return result;
  }
  TempFolder tmp;
};

// Joins fields with the \x02 separator, with none before the first or after the last. For example,
// {"a", "b"} gives "a\x02b".
std::string IndexLine(std::initializer_list<std::string> fields) {
  std::string out;
  for (const std::string& f : fields) out += (out.empty() ? "" : "\x02") + f;
  return out;
}

TEST_F(RewriteGuards, NeverRewritesAMessageThatIsNotTheEntrys) {
  const std::string m1 = "From: a@x\r\nSubject: one\r\nMessage-Id: <1@x>\r\n\r\nBody one.\r\n";
  const std::string m2 = "From: b@x\r\nSubject: two\r\nMessage-Id:\r\n <2@x> (a comment)\r\n\r\nBody two.\r\n";
  const std::string m3 = "From: c@x\r\nSubject:  three\r\n  again\r\n\r\nBody three.\r\n";
  const std::string m4 = "From: d@x\r\nSubject: =?ISO-2022-JP?B?GyRCJEgbKEI=?=\r\n\r\nBody four.\r\n";
  const std::string mailbox = m1 + m2 + m3 + m4;
  const std::string o2 = std::to_string(m1.size()), o3 = std::to_string(m1.size() + m2.size());
  const int32_t o4 = static_cast<int32_t>(m1.size() + m2.size() + m3.size());
  // The return value of ParseIndexLine is ignored, so whatever entry a damaged line leaves behind
  // is what the rewrite gets.
  const auto parsed = [](const std::string& line) {
    TBeckyIdxFormat e;
    ParseIndexLine(line, TBeckyIdxFormat{}, e, TimeZoneInfo{});
    return e;
  };
  const struct {
    const char* name;
    TBeckyIdxFormat entry;
    int32_t result;
  } cases[] = {
      // Entries as a damaged index gives them: each named mail 2, and read as offset 0 they hit mail 1.
      {"damaged digits", parsed(IndexLine({o2 + "x", "b@x", "", "two", "0", "", "<2@x>", "", "", "1", "0", "0"})), -1},
      {"a stray separator", parsed(IndexLine({o2, "b@x", "", "t\x02wo", "0", "", "<2@x>", "", "", "1", "0", "0"})),
       -1},
      {"fields missing", parsed(IndexLine({"b@x", "", "two", "0", "", "<2@x>", "", "", "1", "0", "0"})), -1},
      {"past 2^32", parsed(IndexLine({std::to_string(4294967296ull + m1.size()), "b@x", "", "two", "0", "", "<2@x>",
                                      "", "", "1", "0", "0"})),
       -1},
      {"the right line", parsed(IndexLine({o2, "b@x", "", "two", "0", "", "<2@x>", "", "", "1", "0", "0"})), 0},
      // A stale index: the offset names another message than the entry's.
      {"another Message-Id", At(0, "<2@x>"), -1},
      {"no Message-Id in the entry", At(0, "", "one"), -1},
      {"another subject", At(std::stoi(o3), "", "four"), -1},
      {"the same subject, folded", At(std::stoi(o3), "", "three again"), 0},
      {"an encoded subject is taken on trust", At(o4, "", "anything"), 0},
  };
  // Each case asks for a date rewrite with "new date". Run checks that the mailbox is untouched,
  // and on refusal also the backup and the temporary copy.
  for (const auto& c : cases) EXPECT_EQ(Run(mailbox, c.entry, "new date", rmDate, c.name), c.result) << c.name;
}

// Lines that do not end with CR LF and values with line breaks would move the end of the header: the
// rewrite would change the next mail's header or turn header lines into body text.
TEST_F(RewriteGuards, HeadersAndValuesWithLineBreaksOfTheirOwnAreRefused) {
  // A well-formed CR LF mail follows most cases. This is the header a wrongly placed header end
  // would reach into.
  const std::string next = "From: b\r\nDate: two\r\n\r\nBody two.\r\n";
  const struct {
    const char* name;
    std::string mailbox;
    std::string subject;
    int mode;
    std::string value;
  } cases[] = {
      {"LF line ends throughout", "From: a\nSubject: s\nDate: one\n\nBody.\n", "", rmThread, "<p@x>"},
      {"LF line ends, then a CR LF mail", "From: a\nDate: one\n\nBody one.\r\n" + next, "", rmDate, "new"},
      {"CR line ends", "From: a\rDate: one\r\rBody one.\r\n" + next, "", rmDate, "new"},
      {"an LF in a folded line", "From: a\r\nSubject: s\r\n x\ny\r\nDate: one\r\n\r\nBody.\r\n" + next,
       "s x y", rmDate, "new"},
      {"CR LF in a date", "From: a\r\nDate: one\r\n\r\nBody.\r\n", "", rmDate, "Mon\r\nX-Injected: 1"},
      {"LF in a parent", "From: a\r\n\r\nBody.\r\n", "", rmThread, "<p@x>\n\nbody"},
      {"CR in a Message-Id", "From: a\r\n\r\nBody.\r\n", "", rmProperty, "0,0,1,0,<a@x>\r"},
  };
  // Every entry uses offset 0. The folded case gives the subject "s x y", which matches its folded
  // line, so a subject mismatch is not what refuses it.
  for (const auto& c : cases) EXPECT_EQ(Run(c.mailbox, At(0, "", c.subject), c.value, c.mode, c.name), -1) << c.name;
}

// ---- mailboxes past 2 GiB ----

// Reads the real file; the copy is only counted, and its last bytes kept.
class CountingStorage final : public MailboxStorage {
 public:
  // Reads the real mailbox, but Create opens no file; its sink only counts bytes. MoveReplace and
  // Remove succeed without doing anything, so nothing but the mailbox is on disk.
  std::unique_ptr<ByteSource> OpenRead(const std::string& path, Status& status) override {
    return FileMailboxStorage().OpenRead(path, status);
  }
  std::unique_ptr<ByteSink> Create(const std::string&, Status& status) override {
    status = Status::Ok();
    ++creates;
    return std::make_unique<Sink>(*this);
  }
  Status MoveReplace(const std::string&, const std::string&) override { return Status::Ok(); }
  Status Remove(const std::string&) override { return Status::Ok(); }

  int creates = 0;
  uint64_t written = 0;
  std::string tail;

 private:
  class Sink final : public ByteSink {
   public:
    explicit Sink(CountingStorage& s) : s_(s) {}
    bool Write(const char* data, size_t n) override {
      s_.written += n;
      s_.tail.append(data, n);
      // Keeps only the last 4096 bytes. For example, at 4100 bytes the first 4 are dropped.
      if (s_.tail.size() > 4096) s_.tail.erase(0, s_.tail.size() - 4096);
      return true;
    }
    bool Finish() override { return true; }

   private:
    CountingStorage& s_;
  };
};

// _fseeki64 and fseeko take 64-bit offsets, while plain fseek takes a long, which is 32-bit on
// Windows and cannot reach past 2 GiB.
bool WriteAt(std::FILE* f, uint64_t position, const std::string& bytes) {
#ifdef _WIN32
  if (_fseeki64(f, static_cast<int64_t>(position), SEEK_SET) != 0) return false;
#else
  if (fseeko(f, static_cast<off_t>(position), SEEK_SET) != 0) return false;
#endif
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// The index keeps offsets as 32-bit numbers. A mail that starts below 2 GiB is rewritten correctly however
// far the mailbox goes on; one that starts past 2 GiB cannot be named by the index and is refused, never
// taken for another.
TEST(RewriteLargeMailbox, MailPast2GiBIsRefusedAndMailBeforeItIsRewritten) {
  TempFolder tmp;
  const std::string mbx = tmp.path() + "Large.mbx";
  constexpr uint64_t kTwoGiB = uint64_t{1} << 31;
  // atA = 2147483584 still fits an int32_t, whose maximum is 2147483647, while atB = 2147483712
  // does not.
  const uint64_t atA = kTwoGiB - 64, atB = kTwoGiB + 64;
  const std::string headA = "From: a@x\r\nMessage-Id: <a@x>\r\n", restA = "\r\nBody a, across 2 GiB.\r\n";
  const std::string b = "From: b@x\r\nMessage-Id: <b@x>\r\n\r\nBody b.\r\n";
  {
    // Sparse: only the three messages take room on the disk.
    std::FILE* f = fs::Open(mbx, "wb");
    ASSERT_NE(f, nullptr);
    // The dots fill the space from the end of mail A to atB. With headA at 30 bytes and restA at
    // 25, that is 128 - 55 = 73 dots, so B starts exactly at atB and A's body runs across 2 GiB.
    const bool ok = WriteAt(f, 0, "From: z@x\r\n\r\n") && WriteAt(f, atA, headA + restA) &&
                    WriteAt(f, atA + headA.size() + restA.size(), std::string(atB - atA - headA.size() - restA.size(), '.')) &&
                    WriteAt(f, atB, b);
    ASSERT_EQ(std::fclose(f), 0);
    // ok is false when a seek or write failed, which is taken to mean the disk cannot hold the
    // file; the test is skipped instead of failed.
    if (!ok) GTEST_SKIP() << "no room for a sparse file past 2 GiB here";
  }
  const uint64_t size = atB + b.size();

  // The index line of mail B: its offset does not fit the entry.
  TBeckyIdxFormat entryB;
  ParseIndexLine(IndexLine({std::to_string(atB), "b@x", "", "", "0", "", "<b@x>", "", "", "1", "0", "0"}),
                 TBeckyIdxFormat{}, entryB, TimeZoneInfo{});
  // 2147483712 does not fit the 32-bit offset, so the parsed entry holds kOffsetInvalid instead of
  // a wrapped number.
  EXPECT_EQ(entryB.Offset, kOffsetInvalid);
  CountingStorage refused;
  RewriteOptions options;
  options.storage = &refused;
  EXPECT_EQ(RewriteHeader(mbx, entryB, "<p@x>", rmThread, options).code(), StatusCode::kRefused);
  // No copy was created, so the refusal came before any reading or writing of a backup.
  EXPECT_EQ(refused.creates, 0);

  CountingStorage done;
  options.storage = &done;
  const std::string added = "In-Reply-To: <p@x>\r\nReferences: <p@x>\r\n";
  ASSERT_EQ(RewriteHeader(mbx, At(static_cast<int32_t>(atA), "<a@x>"), "<p@x>", rmThread, options), Status::Ok());
  // The whole mailbox is copied with the 39 bytes of In-Reply-To and References added, so the byte
  // count is the file size plus 39.
  EXPECT_EQ(done.written, size + added.size());
  // 30 + 39 + 25 + 73 + 41 = 208 bytes, well inside the 4096 the sink keeps. The two new lines
  // must sit between A's header lines and its blank line.
  const std::string expectedTail = headA + added + restA + std::string(atB - atA - headA.size() - restA.size(), '.') + b;
  ASSERT_GE(done.tail.size(), expectedTail.size());
  EXPECT_EQ(done.tail.substr(done.tail.size() - expectedTail.size()), expectedTail);
}

}  // namespace
}  // namespace retracer
