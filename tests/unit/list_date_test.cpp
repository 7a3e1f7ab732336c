// The list date column: parsing it back under the user's formats, and the picture formatter.
#include <gtest/gtest.h>

#include "host/list_date.h"

namespace retracer {
namespace {

// The date and time are encoded apart and added, so invalid parts are caught by the two
// expectations.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  DateTime date, time;
  EXPECT_TRUE(TryEncodeDate(y, mo, d, date));
  EXPECT_TRUE(TryEncodeTime(h, mi, s, 0, time));
  return date + time;
}

// The library's separator and the regional one are set to the same character, so no separator
// replacement takes place.
ListDateLocale WithFormat(const char* shortDate, char sep = '/') {
  ListDateLocale l = ListDateLocale::English();
  l.shortDateFormat = shortDate;
  l.dateSeparator = sep;
  l.regionalDateSeparator = std::string(1, sep);
  return l;
}

// The logged line is the normalised text, a comma, then the format it was read with. Month names
// become numbers, and weekday names are dropped from both. For example, "Fri 05-Mar-99" with "ddd
// dd-MMM-yy" logs " 05-3-99" and " dd-MMM-yy".
TEST(ListDate, NamesAreNormalisedAndLoggedWithTheFormatTheyAreReadWith) {
  struct Case {
    const char* format;
    const char* text;
    const char* logged;
    DateTime expected;
  } cases[] = {
      {"d MMMM yyyy", "5 March 1999 10:20", "5 3 1999 10:20,d M yyyy", At(1999, 3, 5, 10, 20)},
      {"dddd, MMMM d, yyyy", "Friday, March 5, 1999 10:20:30", ", 3 5, 1999 10:20:30,, MMMM d, yyyy",
       At(1999, 3, 5, 10, 20, 30)},
      {"ddd dd-MMM-yy", "Fri 05-Mar-99 1:02 PM", " 05-3-99 1:02 PM, dd-MMM-yy", At(1999, 3, 5, 13, 2)},
      {"yyyy/MM/dd", "(2003/04/05) 06:07", "2003/04/05 06:07,yyyy/MM/dd", At(2003, 4, 5, 6, 7)},
  };
  for (const Case& c : cases) {
    std::string logged;
    // The separator is '-' when the format's third or seventh character is '-'. Of these formats,
    // only "ddd dd-MMM-yy" qualifies, through its seventh character.
    const DateTime d = ParseListDate(c.text, WithFormat(c.format, c.format[2] == '-' || c.format[6] == '-' ? '-' : '/'),
                                     [&](const std::string& line) { logged = line; });
    EXPECT_EQ(logged, c.logged) << c.format;
    EXPECT_DOUBLE_EQ(d, c.expected) << c.format;
  }
}

TEST(ListDate, OrderOfTheNumbersFollowsTheFormat) {
  EXPECT_DOUBLE_EQ(ParseListDate("3/4/2005 7:08", WithFormat("M/d/yyyy")), At(2005, 3, 4, 7, 8));
  EXPECT_DOUBLE_EQ(ParseListDate("3/4/2005 7:08", WithFormat("dd/MM/yyyy")), At(2005, 4, 3, 7, 8));
  // "yy" gives 05 as 2005, and "12:00 AM" reads as midnight.
  EXPECT_DOUBLE_EQ(ParseListDate("05/4/3 12:00 AM", WithFormat("yy/M/d")), At(2005, 4, 3, 0, 0));
  EXPECT_DOUBLE_EQ(ParseListDate("2005/04/03", WithFormat("yyyy/MM/dd")), At(2005, 4, 3));
}

TEST(ListDate, RegionalSeparatorsAreReplacedByTheLibrarysOwn) {
  ListDateLocale l = WithFormat("dd/MM/yyyy");
  l.regionalDateSeparator = ". ";
  l.regionalTimeSeparator = "h";
  // The regional separators ". " and "h" are turned into '/' and ':' before parsing, as the logged
  // text shows.
  std::string logged;
  EXPECT_DOUBLE_EQ(ParseListDate("03. 04. 2005 07h08", l, [&](const std::string& s) { logged = s; }),
                   At(2005, 4, 3, 7, 8));
  EXPECT_EQ(logged, "03/04/2005 07:08,dd/MM/yyyy");
}

TEST(ListDate, TextThatDoesNotParseGivesPointOne) {
  // The cases are month 13, February 30, hour 25, trailing text, "13:00 PM", and text too short to
  // hold the format.
  for (const char* text : {"", "garbage", "2005/13/01 10:00", "2005/02/30 10:00", "2005/01/01 25:00",
                           "2005/01/01 10:00 trailing", "2005/01/01 13:00 PM", "1/2"}) {
    EXPECT_EQ(ParseListDate(text, WithFormat("yyyy/MM/dd")), kUnparsableListDate) << text;
  }
}

// Quoted text such as 'y' and 'h' is written literally. "tt" writes AM/PM, and "MMMM"/"dddd" write
// the full names.
TEST(ListDate, WhatThePictureFormatterWritesParsesBack) {
  struct Case {
    const char* date;
    const char* time;
    const char* expectedText;
  } cases[] = {
      {"yyyy/MM/dd", "H:mm", "2024/02/09 7:05"},
      {"M/d/yyyy", "h:mm tt", "2/9/2024 7:05 AM"},
      {"dd-MMM-yy", "HH:mm:ss", "09-Feb-24 07:05:00"},
      {"dddd, MMMM d, yyyy", "h:mm:ss tt", "Friday, February 9, 2024 7:05:00 AM"},
      {"yyyy'y'M", "HH'h'mm", "2024y2 07h05"},
  };
  for (const Case& c : cases) {
    ListDateLocale l = WithFormat(c.date, c.date[2] == '-' ? '-' : '/');
    l.timeFormat = c.time;
    const PictureListDateFormatter f(l);
    EXPECT_EQ(f.FormatListDate(At(2024, 2, 9, 7, 5)), c.expectedText);
  }
  ListDateLocale l = WithFormat("M/d/yyyy");
  l.timeFormat = "h:mm tt";
  // A late-December evening written with "h:mm tt" as "11:59 PM" must parse back to 23:59.
  EXPECT_DOUBLE_EQ(ParseListDate(PictureListDateFormatter(l).FormatListDate(At(2024, 12, 31, 23, 59)), l),
                   At(2024, 12, 31, 23, 59));
}

}  // namespace
}  // namespace retracer
