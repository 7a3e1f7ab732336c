// What the date correction and the property command decide before anything is written: how a typed date
// reads, the property values from an index entry and back, and the made-up Message-Id.
#include <gtest/gtest.h>

#include "core/date_time.h"
#include "core/code_page.h"
#include "support/fake_prompts.h"
#include "support/scoped_code_page.h"
#include "tools/mail_date.h"
#include "tools/mail_property.h"

namespace retracer {
namespace {

using P = MailDateProblem;

// Each text must be accepted and formatted back in its normal form: a missing weekday is added,
// missing seconds become :00, names take their usual case, a year of 01 reads as 2001 and 99 as
// 1999, 101 reads as 1900 + 101 = 2001, zone names become offsets, and comments are dropped.
TEST(MailDate, ReadersAcceptTheStandardAndTheOlderForms) {
  struct Case {
    const char* text;
    const char* readAs;
  } cases[] = {
      {"Thu, 15 Mar 2001 12:30:45 +0900", "Thu, 15 Mar 2001 12:30:45 +0900"},
      {"15 Mar 2001 12:30 -0130", "Thu, 15 Mar 2001 12:30:00 -0130"},
      {"thu, 15 mar 2001 12:30:45 +0000", "Thu, 15 Mar 2001 12:30:45 +0000"},
      // Older forms a reader must still take: two- and three-digit years, zone names, comments, a leap second.
      {"Thu, 15 Mar 01 12:30:45 EST", "Thu, 15 Mar 2001 12:30:45 -0500"},
      {"Mon, 15 Mar 99 12:30:45 GMT", "Mon, 15 Mar 1999 12:30:45 +0000"},
      {"15 Mar 101 12:30:45 +0900", "Thu, 15 Mar 2001 12:30:45 +0900"},
      {"Thu, 15 Mar 2001 12:30:45 +0900 (JST)", "Thu, 15 Mar 2001 12:30:45 +0900"},
      {"Thu (day (nested)), 15 Mar 2001 12:30:45 PDT", "Thu, 15 Mar 2001 12:30:45 -0700"},
      {"Sat, 31 Dec 2016 23:59:60 +0000", "Sat, 31 Dec 2016 23:59:60 +0000"},
      {"Thu, 15 Mar 2001 12:30:45 Z", "Thu, 15 Mar 2001 12:30:45 -0000"},  // military zone: unknown
      {"Tue, 29 Feb 2000 00:00:00 +0000", "Tue, 29 Feb 2000 00:00:00 +0000"},
  };
  for (const Case& c : cases) {
    const MailDateReading r = ReadMailDate(c.text);
    EXPECT_TRUE(r.accepted()) << c.text << " problem " << static_cast<int>(r.problem);
    EXPECT_EQ(FormatMailDate(r), c.readAs) << c.text;
  }
}

// Each refused text names one problem, and FormatMailDate still shows how it would be read where
// it can be: a wrong weekday is replaced by the right one, a missing zone reads as -0000, and a
// missing comma, a full month name or an unclosed comment still reads. An unknown zone name, a
// colon in the offset or trailing words read as nothing.
TEST(MailDate, RefusedTextsSayWhyAndHowTheyWouldBeRead) {
  struct Case {
    const char* text;
    P problem;
    const char* readAs;  // empty: cannot be read as a date
  } cases[] = {
      {"Mon, 15 Mar 2001 12:30:45 +0900", P::kWrongWeekday, "Thu, 15 Mar 2001 12:30:45 +0900"},
      {"Thu, 15 Mar 2001 12:30:45", P::kNoZone, "Thu, 15 Mar 2001 12:30:45 -0000"},
      {"Thu, 15 Mar 2001 12:30:45 JST", P::kBadForm, ""},
      {"Thu 15 Mar 2001 12:30:45 +0900", P::kBadForm, "Thu, 15 Mar 2001 12:30:45 +0900"},
      {"15 March 2001 9:05 +0900", P::kBadForm, "Thu, 15 Mar 2001 09:05:00 +0900"},
      {"15 Mar 2001 12:30:45 +09:00", P::kBadForm, ""},
      {"15 Mar 2001 12:30:45 +0900 extra", P::kBadForm, ""},
      {"15 Mar 2001 12:30:45 +0900 (open", P::kBadForm, "Thu, 15 Mar 2001 12:30:45 +0900"},
      {"31 Feb 2001 12:30:45 +0900", P::kOutOfRange, ""},
      {"15 Mar 2001 24:00:00 +0900", P::kOutOfRange, ""},
      {"15 Mar 2001 12:60 +0900", P::kOutOfRange, ""},
      {"15 Mar 2001 12:30 +0960", P::kOutOfRange, ""},
      {"15 Mar 1850 12:30 +0900", P::kOutOfRange, ""},
      {"2001/03/15 12:30", P::kNotADate, ""},
      {"", P::kNotADate, ""},
      {"tomorrow", P::kNotADate, ""},
      {"\x93\xfa\x95\x74", P::kNotADate, ""},  // double-byte text
      {"15 Mar 2001 12:30 +0900\r\nBcc: x@example.com", P::kLineBreak, ""},
  };
  for (const Case& c : cases) {
    const MailDateReading r = ReadMailDate(c.text);
    EXPECT_EQ(r.problem, c.problem) << c.text;
    // accepted() is false for every problem, including the ones that can still be read.
    EXPECT_FALSE(r.accepted()) << c.text;
    EXPECT_EQ(FormatMailDate(r), c.readAs) << c.text;
  }
}

// Fills only the two fields the properties are read from; every other field keeps its default.
TBeckyIdxFormat Entry(int32_t value10, int32_t value11) {
  TBeckyIdxFormat e;
  e.Value10 = value10;
  e.Value11 = value11;
  return e;
}

// The cases show how the numbers are packed: Value10 is colour times ten plus priority, so 42
// gives colour 4 and priority 2, and 167772155 gives 16777215 (0xFFFFFF) and 5. In Value11 the
// ones digit gives Reply and the tens digit Resent, so 11 sets both and 20 only Resent; negative
// values leave everything at zero.
TEST(MailProperty, StartValuesFromTheIndexEntry) {
  struct Case {
    int32_t value10, value11;
    int priority;
    uint32_t colour;
    bool reply, resent;
  } cases[] = {
      {42, 11, 2, 4, true, true},
      {0, 0, 0, 0, false, false},
      {2550, 1, 0, 255, true, false},
      {167772155, 20, 5, 0xFFFFFF, false, true},
      {9, 0, 9, 0, false, false},
      {-42, -11, 0, 0, false, false},  // a damaged line sets nothing
  };
  for (const Case& c : cases) {
    const MailProperties p = PropertiesFromEntry(Entry(c.value10, c.value11));
    EXPECT_EQ(p.Priority, c.priority) << c.value10;
    EXPECT_EQ(p.Color, c.colour) << c.value10;
    EXPECT_EQ(p.Reply, c.reply) << c.value11;
    EXPECT_EQ(p.Resent, c.resent) << c.value11;
    EXPECT_TRUE(p.MessageId.empty());
  }
}

// The value lists Resent, Reply, Priority, Colour and then the Message-Id, comma separated; an
// empty Message-Id leaves a trailing comma, and one that holds a comma is written as it is after
// the four fixed fields.
TEST(MailProperty, ValueForTheRewrite) {
  MailProperties p;
  p.Priority = 2;
  p.Reply = true;
  p.Color = 255;
  EXPECT_EQ(PropertyValue(p), "0,1,2,255,");
  p.Resent = true;
  p.Reply = false;
  p.Color = 0xFFFFFF;
  p.MessageId = "<a,b@example.com>";
  EXPECT_EQ(PropertyValue(p), "1,0,2,16777215,<a,b@example.com>");
}

// A made-up id is the index date as yyyymmddhhmmss, the random number as four hex digits, a dot,
// and the sender's address: 2001-03-15 12:30:45 with 0x3F0A gives 200103151230453F0A. A missing
// local part or domain becomes mail or retracer.invalid, and a space in the local part becomes a
// dot.
TEST(MailProperty, MadeUpMessageIdsAreValid) {
  DateTime date = 0;
  ASSERT_TRUE(TryEncodeDate(2001, 3, 15, date));
  DateTime time = 0;
  ASSERT_TRUE(TryEncodeTime(12, 30, 45, 0, time));
  struct Case {
    const char* sender;
    const char* address;
  } cases[] = {
      {"Taro Yamada <taro@example.com>", "taro@example.com"},
      {"taro@example.com (Taro Yamada)", "taro@example.com"},
      {"taro@example.com", "taro@example.com"},
      {"\"Yamada, Taro\" <taro.yamada@mail.example.co.jp>", "taro.yamada@mail.example.co.jp"},
      // No usable address where the host's rule looks: the parts that are valid stay, the rest is made up.
      {"<taro@example.com>", "taro@example.com"},
      {"Taro Yamada", "mail@retracer.invalid"},
      {"", "mail@retracer.invalid"},
      {"   ", "mail@retracer.invalid"},
      {"Taro <taro yamada@example.com>", "taro.yamada@example.com"},
      {"\"taro yamada\"@example.com", "taro.yamada@example.com"},
      {"Taro <@>", "mail@retracer.invalid"},
      {"Taro <taro@>", "taro@retracer.invalid"},
  };
  TBeckyIdxFormat e;
  // The entry keeps date and time in one DateTime value, so the two encoded parts are added
  // together.
  e.Date = date + time;
  for (const Case& c : cases) {
    e.Text1 = c.sender;
    const std::string id = MadeUpMessageId(e, 0x3F0A);
    EXPECT_EQ(id, std::string("<200103151230453F0A.") + c.address + ">") << c.sender;
    // Whatever the sender was, the text between the angle brackets must be a dot-atom.
    EXPECT_TRUE(IsDotAtom(id.substr(1, id.size() - 2))) << id;
  }
  {
    // A double-byte local part: its second byte may look like a letter or an "@".
    testing::ScopedCodePage japanese(AnsiCodePage::Cp932());
    e.Text1 = "\x8e\x52\x93\x40 <\x8e\x52\x93\x40@example.com>";
    EXPECT_EQ(MadeUpMessageId(e, 0x3F0A), "<200103151230453F0A.mail@example.com>");
    e.Text1 = "\x8e\x52 <x\x93\x40y@example.com>";
    EXPECT_EQ(MadeUpMessageId(e, 0x3F0A), "<200103151230453F0A.x.y@example.com>");
  }
  e.Text1 = "a@b";
  // 0x000b is padded to four digits and written in upper case as 000B, and a bare a@b is used as
  // it stands.
  EXPECT_EQ(MadeUpMessageId(e, 0x000b), "<20010315123045000B.a@b>");
}

// Priorities 1 to 5 show as list index 0 to 4, 0 shows no item (-1), and anything above 5 shows as
// the last item. On OK the shown index plus one is written back, so 0 stays 0 while 6 and 9 come
// back as 5.
TEST(MailProperty, DialogValuesInAndOut) {
  testing::FakePrompts prompts;
  struct Case {
    int priorityIn;
    int shownIndex;
  } cases[] = {{0, -1}, {1, 0}, {2, 1}, {5, 4}, {6, 4}, {9, 4}};
  for (const Case& c : cases) {
    MailProperties v;
    v.Priority = c.priorityIn;
    v.Reply = true;
    v.Color = 4;
    int shown = -2;
    prompts.AnswerDialog<PropertyDialogModel>([&](PropertyDialogModel& m) {
      shown = m.PriorityIndex;
      EXPECT_TRUE(m.Reply);
      EXPECT_FALSE(m.Resent);
      EXPECT_EQ(m.Color, 4u);
      EXPECT_FALSE(m.FabricateEnabled);
      return kIdOk;
    });
    ASSERT_EQ(RunPropertyDialog(prompts, v), kIdOk);
    EXPECT_EQ(shown, c.shownIndex) << c.priorityIn;
    EXPECT_EQ(v.Priority, c.shownIndex + 1) << "OK writes the item shown, " << c.priorityIn;
  }
}

// The fabricate box is enabled when a made-up Message-Id is offered and starts unchecked; on OK
// the id is kept only if the box is checked, and list index 0 writes priority 1.
TEST(MailProperty, DialogKeepsTheMadeUpIdOnlyWhenChecked) {
  testing::FakePrompts prompts;
  for (const bool check : {false, true}) {
    MailProperties v;
    v.MessageId = "<made@up>";
    prompts.AnswerDialog<PropertyDialogModel>([&](PropertyDialogModel& m) {
      EXPECT_TRUE(m.FabricateEnabled);
      EXPECT_FALSE(m.Fabricate);
      m.Fabricate = check;
      m.PriorityIndex = 0;
      m.Color = 0;
      return kIdOk;
    });
    ASSERT_EQ(RunPropertyDialog(prompts, v), kIdOk);
    EXPECT_EQ(v.MessageId, check ? "<made@up>" : "");
    EXPECT_EQ(v.Priority, 1);
  }
  // Cancel leaves every value as it came.
  MailProperties v;
  // These values lie outside what the dialog would write, so the checks show that Cancel copies
  // nothing back from the changed controls.
  v.Priority = 7;
  v.Color = 99;
  v.MessageId = "<made@up>";
  prompts.AnswerDialog<PropertyDialogModel>([](PropertyDialogModel& m) {
    m.PriorityIndex = 0;
    m.Color = 0;
    m.Fabricate = true;
    return kIdCancel;
  });
  EXPECT_EQ(RunPropertyDialog(prompts, v), kIdCancel);
  EXPECT_EQ(v.Priority, 7);
  EXPECT_EQ(v.Color, 99u);
  EXPECT_EQ(v.MessageId, "<made@up>");
  // Every queued dialog answer must have been used.
  EXPECT_TRUE(prompts.AllAnswered());
}

}  // namespace
}  // namespace retracer
