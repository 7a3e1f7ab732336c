// Calendar arithmetic, the host's zone conversions, code-page text rules and number parsing.
#include <gtest/gtest.h>

#include "core/code_page.h"
#include "core/date_time.h"
#include "core/text.h"
#include "core/zone_time.h"

namespace retracer {
namespace {

TEST(DateTime, EncodesAndDecodesKnownDays) {
  struct Case {
    int y, m, d;
    double days;
  } cases[] = {{1899, 12, 30, 0}, {1970, 1, 1, 25569}, {2000, 1, 1, 36526}, {2024, 2, 29, 45351}};
  for (const Case& c : cases) {
    // The non-zero starting value shows that a successful encode overwrites it.
    DateTime v = 123;
    ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, v)) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(v, c.days);
    // Adding half a day must decode as noon on the same date.
    const CalendarTime t = DecodeDateTime(v + 0.5);
    EXPECT_EQ(t.year, c.y);
    EXPECT_EQ(t.month, c.m);
    EXPECT_EQ(t.day, c.d);
    EXPECT_EQ(t.hour, 12);
  }
}

TEST(DateTime, BeforeTheEpochTheFractionIsStillTheTimeOfDay) {
  // The whole part -1 names the day (1899-12-29) and the fraction 0.25 is read as 06:00. A floor
  // of -1.25 would instead give day -2 at 18:00.
  const CalendarTime t = DecodeDateTime(-1.25);
  EXPECT_EQ(t.day, 29);
  EXPECT_EQ(t.hour, 6);
}

TEST(DateTime, RejectsDaysThatDoNotExist) {
  DateTime v = 7;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, v));
  EXPECT_FALSE(TryEncodeDate(2024, 13, 1, v));
  EXPECT_FALSE(TryEncodeDate(2024, 4, 31, v));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
  // None of the failing calls touched v.
  EXPECT_EQ(v, 7);
}

TEST(DateTime, RoundingToTheNextMidnightCarriesIntoTheDay) {
  // The value would decode as just before midnight on 1999-12-31. Rounding it to the next whole
  // time carries into the day, month and year.
  const CalendarTime t = DecodeDateTime(36526.0 - 1e-10);  // a hair before 2000-01-01
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 0);
}

TEST(DateTime, DayOfWeek) {
  // The weekday counts from Sunday as 0, so Thursday 1970-01-01 is 4 and Sunday 2024-03-10 is 0.
  EXPECT_EQ(DayOfWeek(1970, 1, 1), 4);
  EXPECT_EQ(DayOfWeek(2024, 3, 10), 0);
  EXPECT_EQ(DayOfWeek(1999, 3, 5), 5);
}

TEST(ZoneTime, LocalZoneOffsetFollowsTheHostsRule) {
  struct Case {
    int bias;
    std::optional<double> hours;
  } cases[] = {{-540, 18}, {-330, 11}, {0, 0}, {300, -10}, {-719, 23}, {-720, std::nullopt}, {720, std::nullopt}};
  for (const Case& c : cases) {
    TimeZoneInfo zone;
    zone.bias = c.bias;
    const std::optional<double> offset = LocalZoneOffset(zone);
    ASSERT_EQ(offset.has_value(), c.hours.has_value()) << c.bias;
    if (offset) {
      // The offset is a fraction of a day; multiplying by 24 compares it in hours.
      EXPECT_DOUBLE_EQ(*offset * 24, *c.hours) << c.bias;
    }
  }
}

TimeZoneInfo UsEastern() {
  TimeZoneInfo z;
  z.bias = 300;
  z.daylightBias = -60;
  z.daylightDate = {0, 3, 0, 2, 2};   // second Sunday of March
  z.standardDate = {0, 11, 0, 1, 2};  // first Sunday of November
  return z;
}

TimeZoneInfo Sydney() {
  TimeZoneInfo z;
  z.bias = -600;
  z.daylightBias = -60;
  z.daylightDate = {0, 10, 0, 1, 2};  // first Sunday of October
  z.standardDate = {0, 4, 0, 1, 3};   // first Sunday of April
  return z;
}

TimeZoneInfo CentralEurope() {
  TimeZoneInfo z;
  z.bias = -60;
  z.daylightBias = -60;
  z.daylightDate = {0, 3, 0, 5, 2};   // last Sunday of March
  z.standardDate = {0, 10, 0, 5, 3};  // last Sunday of October
  return z;
}

TEST(ZoneTime, DaylightCorrectionOnAndOffItsTransitionDays) {
  struct Case {
    const char* what;
    TimeZoneInfo zone;
    int y, m, d;
    bool daylight;
  } cases[] = {
      {"US day before start", UsEastern(), 2024, 3, 9, false},
      {"US start day, early morning", UsEastern(), 2024, 3, 10, true},
      {"US summer", UsEastern(), 2024, 7, 4, true},
      {"US day before end", UsEastern(), 2024, 11, 2, true},
      {"US end day", UsEastern(), 2024, 11, 3, false},
      {"Sydney summer across the year's end", Sydney(), 2024, 1, 15, true},
      {"Sydney winter", Sydney(), 2024, 6, 15, false},
      {"Sydney start day", Sydney(), 2024, 10, 6, true},
      {"Sydney end day", Sydney(), 2024, 4, 7, false},
      {"Europe last Sunday of March", CentralEurope(), 2024, 3, 31, true},
      {"Europe the Saturday before", CentralEurope(), 2024, 3, 30, false},
      {"Europe last Sunday of October", CentralEurope(), 2024, 10, 27, false},
      {"Europe the Saturday before the end", CentralEurope(), 2024, 10, 26, true},
  };
  for (const Case& c : cases) {
    DateTime d;
    ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, d));
    // Adding 0.05 of a day checks at 01:12, before each change hour. Yet a start day already
    // counts as daylight and an end day does not, for example US 2024-03-10 true and 2024-11-03
    // false. One hour of correction is 1/24 of a day.
    EXPECT_DOUBLE_EQ(DaylightCorrection(c.zone, d + 0.05), c.daylight ? 1.0 / 24 : 0.0) << c.what;
  }
}

TEST(ZoneTime, AbsoluteTransitionDatesAndZonesWithoutDaylightSaving) {
  TimeZoneInfo z = UsEastern();
  // With a year set, the fourth field is read as a day of the month. Daylight then runs from
  // 2024-05-20, and the cases check the 19th against the 20th.
  z.daylightDate = {2024, 5, 0, 20};
  z.standardDate = {2024, 9, 0, 1};
  DateTime d;
  ASSERT_TRUE(TryEncodeDate(2024, 5, 19, d));
  EXPECT_EQ(DaylightCorrection(z, d), 0);
  ASSERT_TRUE(TryEncodeDate(2024, 5, 20, d));
  EXPECT_DOUBLE_EQ(DaylightCorrection(z, d), 1.0 / 24);
  TimeZoneInfo tokyo;
  tokyo.bias = -540;
  // A zone with no transition dates never gets a daylight correction.
  EXPECT_EQ(DaylightCorrection(tokyo, d), 0);
}

TEST(ZoneTime, IndexTimeToLocalAndBack) {
  TimeZoneInfo utc;
  EXPECT_DOUBLE_EQ(*IndexTimeToLocal(utc, 0), 25569.0);
  TimeZoneInfo tokyo;
  tokyo.bias = -540;
  // One day of seconds gives 25570, plus the 0.75 day (18 hours) that LocalZoneOffset yields for
  // bias -540.
  EXPECT_DOUBLE_EQ(*IndexTimeToLocal(tokyo, 86400), 25570.75);
  TimeZoneInfo broken;
  broken.bias = -720;
  // With a bias of -720, LocalZoneOffset has no value, and neither does the conversion.
  EXPECT_FALSE(IndexTimeToLocal(broken, 86400).has_value());
  // Stamps above 2^31 are unsigned seconds, not negative ones.
  EXPECT_GT(*IndexTimeToLocal(utc, 0x80000000u), 25569.0 + 24000);

  for (uint32_t stamp : {1049458020u, 1057352400u, 1041717600u}) {
    for (const TimeZoneInfo& zone : {tokyo, UsEastern(), Sydney()}) {
      const DateTime local = *IndexTimeToLocal(zone, stamp);
      // The round trip must be exact, so the inverse has to undo both the zone offset and any
      // daylight correction.
      EXPECT_EQ(*LocalToIndexTime(zone, local), stamp);
    }
  }
}

TEST(CodePage, SearchesNeverMatchInsideADoubleByteCharacter) {
  const AnsiCodePage& cp932 = AnsiCodePage::Cp932();
  const std::string so = "\x83\x5c";  // a katakana whose second byte is a backslash
  // The 0x5C here is a trail byte, so no backslash is found.
  EXPECT_EQ(cp932.Find("a" + so + "b", "\\"), std::string::npos);
  EXPECT_EQ(cp932.Find("a" + so + "\\b", "\\"), 3u);
  // Under Cp1252 every byte is a character, so the same byte matches at index 2.
  EXPECT_EQ(AnsiCodePage::Cp1252().Find("a" + so + "b", "\\"), 2u);
  EXPECT_EQ(cp932.Find("abc", ""), std::string::npos);
  // The search starts at index 1, skipping the match at 0.
  EXPECT_EQ(cp932.Find("xyzxyz", "xyz", 1), 3u);
}

TEST(CodePage, LowerLeavesDoubleByteCharactersAlone) {
  const std::string a = "\x83\x41";  // a katakana whose second byte is 'A'
  EXPECT_EQ(AnsiCodePage::Cp932().Lower("FROM:" + a + "X"), "from:" + a + "x");
  // Under Cp1252, 0xC4 lowers to 0xE4, so Lower is not limited to ASCII.
  EXPECT_EQ(AnsiCodePage::Cp1252().Lower("\xC4" "B"), "\xE4" "b");
}

TEST(CodePage, CharBoundaryNeverSplitsACharacter) {
  const AnsiCodePage& cp932 = AnsiCodePage::Cp932();
  const std::string s = "ab\x83\x41" "c";
  // Index 3 falls inside the two-byte character at 2..3, so the boundary moves back to 2.
  EXPECT_EQ(cp932.CharBoundaryAtOrBefore(s, 3), 2u);
  EXPECT_EQ(cp932.CharBoundaryAtOrBefore(s, 4), 4u);
  // A position past the end is clamped to the string's length.
  EXPECT_EQ(cp932.CharBoundaryAtOrBefore(s, 99), 5u);
  EXPECT_EQ(AnsiCodePage::Cp1252().CharBoundaryAtOrBefore(s, 3), 3u);
}

TEST(Text, Numbers) {
  struct Case {
    const char* text;
    std::optional<int64_t> value;
  } cases[] = {{"42", 42},        {" -7 ", -7},           {"0x1F", 31},  {"0XFFFFFFFF", -1},
               {"", std::nullopt}, {"12a", std::nullopt}, {"0x", std::nullopt}, {"1.5", std::nullopt},
               {"+3", 3}};
  // The cases trace the parser. Surrounding blanks and a '+' are accepted. An "0x" prefix in
  // either case reads hex, with 0xFFFFFFFF giving -1. Empty text, trailing junk, a bare prefix or
  // a decimal point yield no value.
  for (const Case& c : cases) EXPECT_EQ(ParseIntegerOrHex(c.text), c.value) << c.text;
  EXPECT_EQ(DecimalOrZero("x"), 0);
  // 4294967296 is 2^32, one past the largest unsigned 32-bit value, so it falls back to 0 like
  // non-numeric text.
  EXPECT_EQ(DecimalOrZero("4294967296"), 0);
  EXPECT_EQ(DecimalOrZero(" 123 "), 123);
  EXPECT_EQ(Trim("\t a b \r\n"), "a b");
  // An empty prefix counts as no match.
  EXPECT_FALSE(BeginsWith("abc", ""));
  EXPECT_TRUE(BeginsWith("abc", "ab"));
}

}  // namespace
}  // namespace retracer
