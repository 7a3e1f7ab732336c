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

struct GoldenCase {
  std::string name, input, mode, value;
  int32_t offset = 0;
  int32_t result = 0;
  std::string messageId, subject;  // what the index entry says of the message
};

std::vector<GoldenCase> LoadCases() {
  const std::optional<std::string> text = ReadFileBytes(testing::MailboxFixtureDir() + "rewrite/cases.tsv");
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
    out.push_back({f[0], f[1], f[2], line.substr(start), std::stoi(f[3]), std::stoi(f[4]), f[5], f[6]});
  }
  return out;
}

int ModeOf(const std::string& name) { return name == "thread" ? rmThread : name == "date" ? rmDate : rmProperty; }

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
  ASSERT_GE(cases.size(), 10u);
  for (const GoldenCase& c : cases) {
    const std::string dir = testing::MailboxFixtureDir() + "rewrite/";
    const std::optional<std::string> input = ReadFileBytes(dir + c.input);
    ASSERT_TRUE(input) << c.name;
    const std::optional<std::string> expected = ReadFileBytes(dir + c.name + ".expected");
    ASSERT_EQ(expected.has_value(), c.result == 0) << c.name;
    for (const size_t buffer : {2, 7, 1024, 65536}) {
      TempFolder tmp;
      const std::string mbx = tmp.path() + "InBox.mbx";
      const std::string rbk = tmp.path() + "InBox.rbk";
      WriteFileBytes(mbx, *input);
      WriteFileBytes(rbk, "the backup of an earlier change");
      std::vector<int> shown;
      RewriteOptions options;
      options.bufferSize = buffer;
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
  ASSERT_EQ(RewriteMailHeader(mbx, At(static_cast<int32_t>(before.size()), "", std::string(300000, 's')), "<p>",
                              rmThread, options),
            0);
  EXPECT_EQ(ReadFileBytes(tmp.path() + "Box.rbk"),
            before + "From: b\r\n" + longSubject + "\r\n" + longName + "\r\nIn-Reply-To: <p>\r\nReferences: <p>\r\n" +
                after);
}

// ---- failures while the copy is made ----

// Files through the real file system, with a read or a write that fails on request.
class FaultyStorage final : public MailboxStorage {
 public:
  int failReadAt = 0;   // 1-based; 0: never
  int failWriteAt = 0;
  bool failFinish = false;
  std::function<void()> duringRead;  // runs at the second read
  int reads = 0;
  int writes = 0;

  std::unique_ptr<ByteSource> OpenRead(const std::string& path, Status& status) override {
    auto inner = FileMailboxStorage().OpenRead(path, status);
    return inner ? std::make_unique<Source>(std::move(inner), *this) : nullptr;
  }
  std::unique_ptr<ByteSink> Create(const std::string& path, Status& status) override {
    auto inner = FileMailboxStorage().Create(path, status);
    return inner ? std::make_unique<Sink>(std::move(inner), *this) : nullptr;
  }

 private:
  class Source final : public ByteSource {
   public:
    Source(std::unique_ptr<ByteSource> inner, FaultyStorage& s) : inner_(std::move(inner)), s_(s) {}
    size_t Read(char* data, size_t n) override {
      if (++s_.reads == 2 && s_.duringRead) s_.duringRead();
      if (s_.reads == s_.failReadAt) {
        failed_ = true;
        return inner_->Read(data, n / 2);  // part of the block arrives, then the error
      }
      return inner_->Read(data, n);
    }
    bool Seek(uint64_t offset) override { return inner_->Seek(offset); }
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
      if (++s_.writes == s_.failWriteAt) {
        inner_->Write(data, n / 2);  // a disk that fills up in the middle of a block
        return false;
      }
      return inner_->Write(data, n);
    }
    bool Finish() override { return inner_->Finish() && !s_.failFinish; }

   private:
    std::unique_ptr<ByteSink> inner_;
    FaultyStorage& s_;
  };
};

class RewriteFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    mbx = tmp.path() + "InBox.mbx";
    rbk = tmp.path() + "InBox.rbk";
    WriteFileBytes(mbx, original);
  }

  // Runs the rewrite of the second message through `storage` with small buffers.
  int32_t Run(FaultyStorage& storage) {
    RewriteOptions options;
    options.storage = &storage;
    options.bufferSize = 16;
    options.showMessage = [&](int id) { shown.push_back(id); };
    return RewriteMailHeader(mbx, At(static_cast<int32_t>(kFirst.size()), "<old@x>"), "1,1,2,255,<new@x>", rmProperty,
                             options);
  }

  const std::string kFirst = "From: a@example.com\r\nSubject: one\r\n\r\nBody one.\r\n";
  const std::string original = kFirst +
                               "From: b@example.com\r\nSubject: two\r\nX-Priority: 5\r\nMessage-Id: <old@x>\r\n"
                               "X-Becky-Color: 12\r\n  continued\r\n\r\nBody two.\r\n"
                               "From: c@example.com\r\n\r\nBody three.\r\n";
  TempFolder tmp;
  std::string mbx, rbk;
  std::vector<int> shown;
};

TEST_F(RewriteFaults, AWriteErrorAtAnyWriteLeavesTheMailboxAndNoBackup) {
  FaultyStorage clean;
  ASSERT_EQ(Run(clean), 0);
  fs::Remove(rbk);
  const int totalWrites = clean.writes;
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
    EXPECT_EQ(ReadFileBytes(mbx), original) << "write " << n;
    EXPECT_FALSE(fs::Exists(rbk)) << "write " << n << ": an incomplete copy could later be exchanged";
  }
}

TEST_F(RewriteFaults, AReadErrorAtAnyReadLeavesTheMailboxAndNoBackup) {
  FaultyStorage clean;
  ASSERT_EQ(Run(clean), 0);
  fs::Remove(rbk);
  const int totalReads = clean.reads;
  for (int n = 1; n <= totalReads; ++n) {
    FaultyStorage storage;
    storage.failReadAt = n;
    shown.clear();
    EXPECT_EQ(Run(storage), -1) << "read " << n;
    EXPECT_EQ(shown, std::vector<int>{IDS_MBX_INTERNAL_ERROR}) << "read " << n;
    EXPECT_EQ(ReadFileBytes(mbx), original);
    EXPECT_FALSE(fs::Exists(rbk)) << "read " << n;
  }
}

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
  EXPECT_FALSE(fs::Exists(rbk));
}

}  // namespace
}  // namespace retracer
