// The host's index files: the CR LF line reader, the compressed fields, the stored times and the lookup.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/file_ops.h"
#include "mailbox/index_file.h"
#include "tests/unit/mailbox_test_support.h"

namespace retracer {
namespace {

using testing::TempFolder;
using testing::WriteFileBytes;
using LineEnd = BufferedReader::LineEnd;

// ---- ReadCrLfLine ----

TEST(ReadCrLfLine, SplitsAtCrLfOnlyAndKeepsAnExactPositionWhateverTheBuffer) {
  const std::string data = std::string("ab\r\ncd\r\r\nef\ng\r\n\r\n") + "\x83\r\n" + "last\r";
  const struct {
    std::string line;
    uint64_t positionAfter;
  } expected[] = {{"ab", 4}, {"cd\r", 9}, {"ef\ng", 15}, {"", 17}, {"\x83", 20}, {"last\r", 25}};
  for (const size_t buffer : {2, 3, 5, 7, 256, 65536}) {
    MemorySource source(data);
    BufferedReader reader(source, buffer);
    for (const auto& e : expected) {
      ASSERT_FALSE(reader.AtEnd()) << buffer;
      EXPECT_EQ(ReadCrLfLine(reader), e.line) << buffer;
      EXPECT_EQ(reader.Position(), e.positionAfter) << buffer;
    }
    EXPECT_TRUE(reader.AtEnd()) << buffer;
    EXPECT_EQ(ReadCrLfLine(reader), "") << "at the end there is nothing more";
  }
}

TEST(ReadCrLfLine, TheNextReadStartsRightAfterTheLineFeed) {
  for (const size_t buffer : {2, 3, 64, 65536}) {
    MemorySource source("From: a\r\nrest of the file");
    BufferedReader reader(source, buffer);
    EXPECT_EQ(ReadCrLfLine(reader), "From: a");
    char out[64] = {};
    EXPECT_EQ(reader.Read(out, sizeof out), 16u);
    EXPECT_EQ(std::string(out, 16), "rest of the file") << buffer;
  }
}

TEST(ReadCrLfLine, PartsOfALongLineNeverSplitItsCrLf) {
  MemorySource source("abc\r\ndefgh\r\nxy");
  BufferedReader reader(source, 2);
  std::string part;
  EXPECT_EQ(reader.ReadLinePart(part, 3), LineEnd::kMore);
  EXPECT_EQ(part, "abc");
  part.clear();
  EXPECT_EQ(reader.ReadLinePart(part, 3), LineEnd::kCrLf);  // the CR LF right at the limit still ends the line
  EXPECT_EQ(part, "");
  part.clear();
  EXPECT_EQ(reader.ReadLinePart(part, 3), LineEnd::kMore);
  EXPECT_EQ(reader.ReadLinePart(part, 3), LineEnd::kCrLf);
  EXPECT_EQ(part, "defgh");
  part.clear();
  EXPECT_EQ(reader.ReadLinePart(part, 3), LineEnd::kEndOfFile);
  EXPECT_EQ(part, "xy");
}

// ---- ExpandDeltaText ----

TEST(ExpandDeltaText, KeepsInsertsAndSkipsAgainstThePreviousValue) {
  const struct {
    std::string encoded;
    std::string previous;
    std::string expected;
  } cases[] = {
      {"\x03" "5\x01" "abc\x01" "7", "0123456789", "01234abc89"},
      {"\x03", "Previous subject", "Previous subject"},   // a bare 0x03 repeats it
      {"\x03", "", ""},                                   // the first line has nothing to repeat
      {"\x03x", "whole", "whole"},                        // K not a number: all of it
      {"\x03" "2\x01-\x01y", "abcdef", "ab-abcdef"},      // S not a number: from the start
      {"\x03" "3\x01!\x01" "99", "abc", "abc!"},          // K at the length, S past it
      {"\x03" "0\x01>\x01" "0", "abc", ">bc"},
      {"\x03" "0\x01  padded \x01" "99", "abc", "padded"},  // the result is trimmed
      {"\x03" "-4\x01x\x01" "-2", "abc", "xabc"},             // nothing kept; resumed from the start
      {"\x03" "4\x01\x83\x5c\x01" "3", "Re: Hello", "Re: \x83\x5cHello"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandDeltaText(c.encoded, c.previous), c.expected) << c.encoded;
}

TEST(ExpandDeltaText, ADamagedFieldCannotGrowWithoutBound) {
  // Every keep and skip token copies the whole previous value; the chain of lines would double it each time.
  std::string encoded = "\x03";
  for (int i = 0; i < 3000; ++i) encoded += "\x01\x01";
  std::string value(1000, 'a');
  for (int line = 0; line < 5; ++line) value = ExpandDeltaText(encoded, value);
  EXPECT_LE(value.size(), 64u * 1024);
  EXPECT_GT(value.size(), 60u * 1024);
}

// ---- ParseIndexLine ----

std::string Line(std::initializer_list<std::string> fields) {
  std::string out;
  bool first = true;
  for (const std::string& f : fields) {
    if (!first) out += '\x02';
    out += f;
    first = false;
  }
  return out;
}

TimeZoneInfo Zone(int bias) {
  TimeZoneInfo z;
  z.bias = bias;
  return z;
}

TEST(ParseIndexLine, FillsEveryFieldAndExpandsAgainstThePreviousLine) {
  const TimeZoneInfo japan = Zone(-540);
  TBeckyIdxFormat first;
  ASSERT_TRUE(ParseIndexLine(Line({" 123 ", "Alice <a@example.com>", " two ", "Hello there", "1700000000", "R",
                                   " <id1@example.com> ", "<parent@example.com>", "eight", "4567", "2553", "11"}),
                             TBeckyIdxFormat{}, first, japan));
  EXPECT_EQ(first.Offset, 123);
  EXPECT_EQ(first.Text1, "Alice <a@example.com>");
  EXPECT_EQ(first.Text2, "two");
  EXPECT_EQ(first.Subject, "Hello there");
  EXPECT_EQ(first.DateStamp, 1700000000);
  EXPECT_DOUBLE_EQ(first.Date, 1700000000 / 86400.0 + 25569 + 0.75);  // Japan: 18 hours by the host's rule
  EXPECT_TRUE(first.RFlag);
  EXPECT_EQ(first.MessageId, "<id1@example.com>");
  EXPECT_EQ(first.ParentId, "<parent@example.com>");
  EXPECT_EQ(first.Text8, "eight");
  EXPECT_EQ(first.Size, 4567);
  EXPECT_EQ(first.Value10, 2553);
  EXPECT_EQ(first.Value11, 11);
  EXPECT_EQ(first.ListKey, "");

  TBeckyIdxFormat second = first;
  ASSERT_TRUE(ParseIndexLine(Line({"x", "\x03", "plain", "\x03" "6\x01" "again", "0", "R ", "<id2>", "\x03",
                                   "\x03" "ignored", "12", "", "n/a"}),
                             first, second, japan));
  EXPECT_EQ(second.Offset, kOffsetInvalid);  // not a number
  EXPECT_EQ(second.Text1, "Alice <a@example.com>");
  EXPECT_EQ(second.Text2, "plain");
  EXPECT_EQ(second.Subject, "Hello again");
  EXPECT_FALSE(second.RFlag);
  EXPECT_EQ(second.ParentId, "<parent@example.com>");  // 0x03: the previous line's value
  EXPECT_EQ(second.Text8, "eight");
  EXPECT_EQ(second.Value10, 0);
  EXPECT_EQ(second.Value11, 0);

  TBeckyIdxFormat third = second;
  ASSERT_TRUE(ParseIndexLine(Line({"1", "", "", "", "0", "", "<id3>", "<other@example.com>", "", "1", "0", "0"}),
                             second, third, japan));
  EXPECT_EQ(third.ParentId, "<other@example.com>");  // a plain value replaces it
}

TEST(ParseIndexLine, FieldsAreCountedFromTheRight) {
  const TimeZoneInfo utc = Zone(0);
  TBeckyIdxFormat e;
  ParseIndexLine("5\x02" "6\x02" "7", TBeckyIdxFormat{}, e, utc);
  EXPECT_EQ(e.Size, 5);
  EXPECT_EQ(e.Value10, 6);
  EXPECT_EQ(e.Value11, 7);
  EXPECT_EQ(e.Offset, kOffsetInvalid);
  EXPECT_EQ(e.MessageId, "");

  ParseIndexLine("42", TBeckyIdxFormat{}, e, utc);  // no separator at all: all of it is field 11
  EXPECT_EQ(e.Value11, 42);
  EXPECT_EQ(e.Size, 0);

  // More than eleven separators: field 0 keeps the surplus and is no number.
  ParseIndexLine("9\x02" + Line({"10", "a", "b", "S", "0", "", "<m>", "", "", "3", "0", "0"}), TBeckyIdxFormat{}, e, utc);
  EXPECT_EQ(e.Offset, kOffsetInvalid);
  EXPECT_EQ(e.Text1, "a");
  EXPECT_EQ(e.Size, 3);
}

// An offset that is not one must never read as 0, the place of the first mail.
TEST(ParseIndexLine, OnlyAPlainNumberInRangeIsAnOffset) {
  const TimeZoneInfo utc = Zone(0);
  const struct {
    std::string field;
    int32_t offset;
  } cases[] = {
      {"0", 0},
      {" 123 ", 123},
      {"2147483647", 2147483647},
      {"2147483648", kOffsetInvalid},  // past 2 GiB
      {"4294967296", kOffsetInvalid},  // would wrap to 0
      {"99999999999", kOffsetInvalid},
      {"", kOffsetInvalid},
      {"-1", kOffsetInvalid},
      {"+5", kOffsetInvalid},
      {"12a", kOffsetInvalid},
      {"1 2", kOffsetInvalid},
      {"0x10", kOffsetInvalid},
      {"7\x02" "From text", kOffsetInvalid},  // a stray separator shifted the fields
  };
  for (const auto& c : cases) {
    TBeckyIdxFormat e;
    ParseIndexLine(Line({c.field, "a", "b", "S", "0", "", "<m>", "", "", "3", "0", "0"}), TBeckyIdxFormat{},
                   e, utc);
    EXPECT_EQ(e.Offset, c.offset) << c.field;
  }
}

TEST(ParseIndexLine, StampsPastTheSignedRangeAreStillTimes) {
  TBeckyIdxFormat e;
  ASSERT_TRUE(ParseIndexLine(Line({"0", "", "", "", "3000000000", "", "", "", "", "0", "0", "0"}), TBeckyIdxFormat{}, e,
                             Zone(0)));
  EXPECT_DOUBLE_EQ(e.Date, 3000000000.0 / 86400 + 25569);
}

TEST(ParseIndexLine, TheHostsZoneOffsetRule) {
  const uint32_t stamp = 86400 * 10;
  const struct {
    int bias;
    double hours;
  } cases[] = {{-540, 18}, {-330, 11}, {0, 0}, {300, -10}, {-719, 23}};
  for (const auto& c : cases) {
    TBeckyIdxFormat e;
    ASSERT_TRUE(ParseIndexLine(Line({"0", "", "", "", std::to_string(stamp), "", "", "", "", "0", "0", "0"}),
                               TBeckyIdxFormat{}, e, Zone(c.bias)))
        << c.bias;
    EXPECT_DOUBLE_EQ(e.Date, 25569 + 10 + c.hours / 24) << c.bias;
  }
}

TEST(ParseIndexLine, AFailedTimeConversionStopsAtTheTimeAndEmptiesTheMessageId) {
  TBeckyIdxFormat e;
  e.Offset = 5;
  e.Subject = "kept";
  e.Text1 = "kept too";
  e.Date = 1.5;
  EXPECT_FALSE(ParseIndexLine(Line({"99", "new", "", "new subject", "100", "R", "<id>", "<p>", "", "77", "8", "9"}),
                              TBeckyIdxFormat{}, e, Zone(-720)));
  EXPECT_EQ(e.MessageId, "");
  EXPECT_EQ(e.Offset, 5);
  EXPECT_EQ(e.Subject, "kept");
  EXPECT_EQ(e.Text1, "kept too");
  EXPECT_DOUBLE_EQ(e.Date, 1.5);
  EXPECT_EQ(e.Size, 77);  // the fields after the time were taken
  EXPECT_EQ(e.ParentId, "<p>");
}

// A zone with daylight saving from the second Sunday of March to the first Sunday of November (2024: the
// 10th of March and the 3rd of November); the whole transition day belongs to the new period.
TEST(ParseIndexLine, DaylightSavingCountsFromTheTransitionDays) {
  TimeZoneInfo zone = Zone(300);
  zone.daylightBias = -60;
  zone.daylightDate.month = 3;
  zone.daylightDate.day = 2;
  zone.standardDate.month = 11;
  zone.standardDate.day = 1;
  TimeZoneInfo south = Zone(-600);  // daylight from the first Sunday of October to the first of April
  south.daylightBias = -60;
  south.daylightDate.month = 10;
  south.daylightDate.day = 1;
  south.standardDate.month = 4;
  south.standardDate.day = 1;
  const struct {
    const TimeZoneInfo* zone;
    int month, day;
    bool daylight;
  } cases[] = {
      {&zone, 3, 9, false}, {&zone, 3, 10, true}, {&zone, 7, 1, true},
      {&zone, 11, 2, true}, {&zone, 11, 3, false}, {&zone, 12, 31, false},
      {&south, 1, 15, true}, {&south, 6, 15, false}, {&south, 10, 6, true}, {&south, 4, 7, false},
  };
  for (const auto& c : cases) {
    DateTime day = 0;
    ASSERT_TRUE(TryEncodeDate(2024, c.month, c.day, day));
    const double offset = -(c.zone->bias / 30) / 24.0;  // the zone offset of the host's rule
    const DateTime local = day + 0.5;                   // noon, so that the hour added stays on the day
    const auto stamp = static_cast<uint32_t>((local - 25569 - offset) * 86400 + 0.5);
    TBeckyIdxFormat e;
    ASSERT_TRUE(ParseIndexLine(Line({"0", "", "", "", std::to_string(stamp), "", "", "", "", "0", "0", "0"}),
                               TBeckyIdxFormat{}, e, *c.zone));
    EXPECT_NEAR(e.Date, local + (c.daylight ? 1 / 24.0 : 0), 1e-6) << c.month << "/" << c.day;
  }
}

// ---- FindMailInIndex ----

// List dates in a format of its own, so that the lookup is judged apart from the host's locale.
class TestDates final : public ListDateFormatter {
 public:
  std::string FormatListDate(DateTime value) const override {
    ++calls;
    const CalendarTime t = DecodeDateTime(value);
    char out[32];
    std::snprintf(out, sizeof out, "%04d/%02d/%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return out;
  }
  mutable int calls = 0;
};

// Seconds of the index for a local time in Japan under the host's rule (+18 hours).
std::string StampFor(int year, int month, int day, int hour, int minute) {
  DateTime d = 0;
  TryEncodeDate(year, month, day, d);
  const double local = d + (hour * 60 + minute) / 1440.0;
  return std::to_string(static_cast<int64_t>((local - 25569 - 0.75) * 86400 + 0.5));
}

class FindMail : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string s1 = StampFor(2024, 1, 2, 15, 4), s2 = StampFor(2024, 2, 3, 9, 30),
                      s3 = StampFor(2024, 3, 4, 23, 59);
    const std::string lines[] = {
        "Index header v1",  // parsed like any line, and never a match
        Line({"0", "Alice", "", "Hello", s1, "", "<a@x>", "", "", "100", "0", "0"}),
        Line({"500", "\x03", "", "\x03", s2, "", "<b@x>", "<a@x>", "", "200", "0", "0"}),
        Line({"900", "\x03", "", "Re: Hello", s2, "", "<c@x>", "\x03", "", "200", "0", "0"}),
        Line({"1300", "Bob", "", "", s3, "", "<d@x>", "", "", "300", "0", "0"}),
        Line({"1700", "Carol", "", "Last one", s3, "", "<e@x>", "", "", "400", "0", "0"}),
        Line({"2100", "Dave", "", "Again", s1, "", "<b@x>", "", "", "500", "0", "0"}),
    };
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    text.resize(text.size() - 2);  // the last line has no CR LF
    index = tmp.path() + "InBox.idx";
    WriteFileBytes(index, text);
  }

  TBeckyIdxFormat Find(const std::string& date, int32_t size, const std::string& subject = "") {
    return FindMailInIndex({zone, dates}, index, date, size, subject);
  }

  TempFolder tmp;
  std::string index;
  TimeZoneInfo zone = Zone(-540);
  TestDates dates;
};

TEST_F(FindMail, TheFirstEntryOfTheRowsSizeAndDateWins) {
  const struct {
    std::string date;
    int32_t size;
    std::string subject;
    int32_t offset;
  } cases[] = {
      {"2024/01/02 15:04", 100, "", 0},
      {"2024/02/03 09:30", 200, "", 500},  // 900 has the same size and date
      {"2024/03/04 23:59", 400, "", 1700},  // the last line, without CR LF
      {"2024/01/02 15:04", 999, "", kMailNotFound},
      {"2024/01/02 15:05", 100, "", kMailNotFound},
      // Without a list date the stored subject has to begin the shown one.
      {"", 200, "Re: Hello world", 900},
      {"", 200, "Hello", 500},
      {"", 100, "Hell", kMailNotFound},
      {"", 300, "anything", kMailNotFound},  // an empty stored subject never matches
  };
  for (const auto& c : cases) {
    const TBeckyIdxFormat t = Find(c.date, c.size, c.subject);
    EXPECT_EQ(t.Offset, c.offset) << c.date << "@" << c.size << " " << c.subject;
  }
  const TBeckyIdxFormat t = Find("2024/02/03 09:30", 200);
  EXPECT_EQ(t.MessageId, "<b@x>");
  EXPECT_EQ(t.Text1, "Alice");
  EXPECT_EQ(t.Subject, "Hello");
  EXPECT_EQ(t.ParentId, "<a@x>");
}

TEST_F(FindMail, TheLookupReadsAPrivateCopyAndFormatsOnlyDatesOfTheRightSize) {
  Find("2024/03/04 23:59", 400);
  EXPECT_EQ(dates.calls, 1);
  EXPECT_EQ(testing::ReadFileBytes(fs::TempDirectory() + kTempIndexName), testing::ReadFileBytes(index));
}

TEST_F(FindMail, WithAWantedIdBothEntriesAreReturned) {
  TBeckyIdxFormat current, target;
  // The Message-Id entry lies before the mail: the mail comes back with offset -1.
  FindMailInIndex({zone, dates}, index, "2024/02/03 09:30", 200, "", "<a@x>", current, target);
  EXPECT_EQ(target.Offset, 0);
  EXPECT_EQ(target.MessageId, "<a@x>");
  EXPECT_EQ(current.Offset, kMailNotFound);
  EXPECT_EQ(current.MessageId, "<b@x>");

  // The Message-Id entry after the mail.
  current = target = {};
  FindMailInIndex({zone, dates}, index, "2024/01/02 15:04", 100, "", "<e@x>", current, target);
  EXPECT_EQ(target.Offset, 1700);
  EXPECT_EQ(current.Offset, 0);
  EXPECT_EQ(current.MessageId, "<a@x>");

  // The mail is not in this index: the last entry with the Message-Id is returned.
  current = target = {};
  current.MessageId = "stale";
  FindMailInIndex({zone, dates}, index, "2000/01/01 00:00", 12345, "", "<b@x>", current, target);
  EXPECT_EQ(target.Offset, 2100);
  EXPECT_EQ(current.MessageId, "");

  // The Message-Id is nowhere.
  current = target = {};
  FindMailInIndex({zone, dates}, index, "2024/01/02 15:04", 100, "", "<none@x>", current, target);
  EXPECT_EQ(target.Offset, kMailNotFound);
  EXPECT_EQ(current.Offset, 0);
  EXPECT_EQ(current.MessageId, "<a@x>");
}

TEST_F(FindMail, AnUnusableIndexOrZoneFindsNothing) {
  EXPECT_EQ(FindMailInIndex({zone, dates}, "", "", 100, "Hello").Offset, kIndexUnusable);
  EXPECT_EQ(FindMailInIndex({zone, dates}, tmp.path() + "Missing.idx", "", 100, "Hello").Offset, kIndexUnusable);
  EXPECT_EQ(FindMailInIndex({zone, dates}, tmp.MakeDir("Folder.idx"), "", 100, "Hello").Offset, kIndexUnusable);

  // With |Bias| of 720 minutes every time conversion fails: nothing is found by date, subject or Message-Id.
  const TimeZoneInfo broken = Zone(-720);
  EXPECT_EQ(FindMailInIndex({broken, dates}, index, "2024/01/02 15:04", 100, "").Offset, kMailNotFound);
  EXPECT_EQ(FindMailInIndex({broken, dates}, index, "", 200, "Re: Hello world").Offset, kMailNotFound);
  TBeckyIdxFormat current, target;
  FindMailInIndex({broken, dates}, index, "", 200, "Re: Hello", "<a@x>", current, target);
  EXPECT_EQ(target.Offset, kMailNotFound);
}

// The lookup without exceptions says why it found nothing, and never hands out an entry without an offset.
TEST_F(FindMail, TheLookupsStatusSaysWhy) {
  const std::string s1 = StampFor(2024, 1, 2, 15, 4);
  const std::string damaged = tmp.path() + "Damaged.idx";
  WriteFileBytes(damaged, Line({"12a", "Eve", "", "Broken", s1, "", "<f@x>", "", "", "600", "0", "0"}) + "\r\n" +
                              Line({"0", "Eve", "", "Sub\x02ject", s1, "", "<g@x>", "", "", "700", "0", "0"}));
  const struct {
    std::string index, date;
    int32_t size;
    std::string wantedId;
    StatusCode code;
    int32_t offset;
  } cases[] = {
      {index, "2024/01/02 15:04", 100, "", StatusCode::kOk, 0},
      {index, "2024/03/04 23:59", 300, "<e@x>", StatusCode::kOk, 1700},
      {index, "2000/01/01 00:00", 100, "", StatusCode::kMailNotFound, kMailNotFound},
      {tmp.path() + "Missing.idx", "", 100, "", StatusCode::kIndexUnusable, kIndexUnusable},
      {damaged, "2024/01/02 15:04", 600, "", StatusCode::kRefused, kOffsetInvalid},  // damaged digits
      {damaged, "2024/01/02 15:04", 700, "", StatusCode::kRefused, kOffsetInvalid},  // a stray separator
      {damaged, "2024/01/02 15:04", 700, "<f@x>", StatusCode::kRefused, kOffsetInvalid},
  };
  for (const auto& c : cases) {
    TBeckyIdxFormat current, target;
    const Status status =
        LookUpMailInIndex({zone, dates}, c.index, c.date, c.size, "", c.wantedId, current, target);
    EXPECT_EQ(status.code(), c.code) << c.index << " " << c.size;
    EXPECT_EQ(target.Offset, c.offset) << c.index << " " << c.size;
  }
}

}  // namespace
}  // namespace retracer
