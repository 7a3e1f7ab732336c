// The stand-in's text logic: the parts whose faults the end-to-end tests would only show indirectly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/index_file.h"
#include "hostsim/mail_text.h"

namespace hostsim {
namespace {

// The reader's expansion of a compressed field, as the index format's readers do it.
std::string Expand(const std::string& field, const std::string& previous) {
  // A field that does not start with 0x03 is a literal value.
  if (field.empty() || field[0] != '\x03') return field;
  // Both texts get a trailing 0x02. In the field it ends the last token; in the previous value it
  // is a sentinel that the final trim removes.
  const std::string encoded = field + '\x02', prev = previous + '\x02';
  std::string out, token;
  // Tokens cycle through three roles: 0 is the kept start K, 1 the middle, 2 the resume byte S.
  int role = 0;
  for (size_t i = 1; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c != '\x01' && c != '\x02') {
      token += c;
      continue;
    }
    const bool number = !token.empty() && token.find_first_not_of("0123456789") == std::string::npos;
    const size_t n = number ? std::stoul(token) : 0;
    // A lone 0x03 has an empty first token, which is not a number, so the whole previous value is
    // taken.
    if (role == 0) out += number ? prev.substr(0, n) : prev;
    if (role == 1) out += token;
    // Resuming after byte S copies the rest of the previous value, sentinel included. A
    // non-numeric S copies the whole previous value.
    if (role == 2) out += number ? (n + 1 < prev.size() ? prev.substr(n + 1) : "") : prev;
    token.clear();
    role = (role + 1) % 3;
  }
  while (!out.empty() && static_cast<unsigned char>(out.back()) <= 0x20) out.pop_back();
  return out;
}

TEST(HostSimIndexText, CompressedTextExpandsToTheValue) {
  const struct {
    const char* previous;
    const char* value;
  } cases[] = {
      {"0123456789", "01234abc89"},
      {"Re: Quarterly report #1", "Re: Re: Quarterly report #1"},
      {"Quarterly report #10", "Quarterly report #11"},
      {"abc", "abc"},
      {"abcdef", "xyzdef"},
      {"short", "a much longer value that shares nothing"},
      {"Dave Jones <dave@example.org>", "Dave Jones <dave@example.net>"},
      {"\x8c\x8f\x96\xbc\x82\xa0", "\x8c\x8f\x96\xbc\x82\xa2"},  // double-byte text, cut inside a character
      {"", "first"},
      {"aaaa", "aaaaaaaa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // For the double-byte case K is 5, the middle 1 byte and S 5, so the encoded form would be 6
    // bytes against 6 and the literal is written.
    const std::string field = CompressText(c.previous, c.value);
    EXPECT_EQ(Expand(field, c.previous), c.value);
    // No field may be longer than its literal value. For "aaaa" then "aaaaaaaa" the encoded form
    // would take 9 bytes, so the 8 literal bytes are written.
    EXPECT_LE(field.size(), std::string(c.value).size());
  }
  EXPECT_EQ(CompressText("same", "same"), "\x03");
  // An empty value stays empty rather than becoming the repeat mark.
  EXPECT_EQ(CompressText("same", ""), "");
}

TEST(HostSimIndexText, StoredTimesFollowTheHostsRule) {
  HostZone tokyo;
  tokyo.bias = -540;  // |Bias| div 30: 18 hours
  EXPECT_EQ(*StoredToLocal(tokyo, 0), 18 * 3600);
  EXPECT_EQ(*LocalToStored(tokyo, 18 * 3600), 0u);
  HostZone far;
  // A bias of 720 reaches 24 hours under the divide-by-30 rule, so both directions fail.
  far.bias = -720;
  EXPECT_FALSE(StoredToLocal(far, 0));
  EXPECT_FALSE(LocalToStored(far, 0));

  HostZone berlin;
  // By this rule a bias of -60 gives a standard offset of 2 hours, and the daylight bias adds one
  // more.
  berlin.bias = -60;
  berlin.daylightBias = -60;
  berlin.daylightStart = {0, 3, 0, 5};   // last Sunday of March
  berlin.standardStart = {0, 10, 0, 5};  // last Sunday of October
  const int64_t day = 86400;
  // 2024-03-31 is the last Sunday of March, so the correction applies from its first second.
  const int64_t march31 = DaysFromCivil(2024, 3, 31) * day, march30 = DaysFromCivil(2024, 3, 30) * day;
  EXPECT_EQ(DaylightCorrection(berlin, march31), 3600) << "the whole transition day";
  EXPECT_EQ(DaylightCorrection(berlin, march30 + day - 1), 0);
  // 2024-10-27 is the last Sunday of October, so all of it is standard time again, while the 26th
  // still has the correction.
  EXPECT_EQ(DaylightCorrection(berlin, DaysFromCivil(2024, 10, 27) * day), 0);
  EXPECT_EQ(DaylightCorrection(berlin, DaysFromCivil(2024, 10, 26) * day), 3600);
  // Every local time but the first hour of the transition day comes back from its stamp.
  for (int64_t local : {march30 + 12 * 3600, march31 + 3600, march31 + 12 * 3600, DaysFromCivil(2024, 7, 1) * day})
    EXPECT_EQ(*StoredToLocal(berlin, *LocalToStored(berlin, local)), local);
  // 00:30 on the 31st has no stamp. Its standard reading already has a correction, and subtracting
  // the hour lands on the 30th, which has none, so it comes back an hour later.
  EXPECT_EQ(*StoredToLocal(berlin, *LocalToStored(berlin, march31 + 1800)), march31 + 1800 + 3600);
}

TEST(HostSimMailText, DatesOfTheUsualAndObsoleteForms) {
  // The base is 1999-03-05 10:20:30 UTC; the form without seconds must give 30 seconds less.
  const int64_t base = DaysFromCivil(1999, 3, 5) * 86400 + 10 * 3600 + 20 * 60 + 30;
  const struct {
    const char* text;
    std::optional<int64_t> utc;
  } cases[] = {
      {"Fri, 5 Mar 1999 10:20:30 +0000", base},
      {"Fri, 05 Mar 1999 19:20:30 +0900", base},
      {"5 Mar 99 05:20:30 EST", base},
      {"Fri, 5 Mar 1999 10:20:30 GMT (Coordinated)", base},
      {"Fri, 5 Mar 1999 10:20 +0000", base - 30},
      {"Fri, 5 Mar 1999 10:20:30", base},
      {"Mar 5 1999 10:20:30 +0000", base},
      {"31 Feb 1999 10:20:30 +0000", std::nullopt},
      {"sometime last week", std::nullopt},
      {"", std::nullopt},
      {"5 Mar 1999 25:00:00 +0000", std::nullopt},
  };
  // Expected: numeric and EST offsets are subtracted, 99 means 1999, a trailing comment is
  // ignored, a missing zone counts as UTC, and month-first order is accepted. An impossible day or
  // hour, free text or empty text gives nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseMailDate(c.text), c.utc);
  }
}

TEST(HostSimMailText, EncodedWordsAndIds) {
  // The converter knows only these charsets; an encoded word in any other charset is left as
  // written.
  const CharsetConverter known = [](const std::string& charset, const std::string& bytes) -> std::optional<std::string> {
    if (charset == "us-ascii" || charset == "iso-8859-1") return bytes;
    if (charset == "iso-2022-jp") return Iso2022JpToShiftJis(bytes);
    return std::nullopt;
  };
  // Adjacent encoded words join without the blank between them, while plain text beside an encoded
  // word keeps its blanks.
  EXPECT_EQ(DecodeEncodedWords("=?US-ASCII?Q?Hello_World?= =?us-ascii?B?IQ==?=", known), "Hello World!");
  EXPECT_EQ(DecodeEncodedWords("Re: =?us-ascii?Q?a?= b", known), "Re: a b");
  EXPECT_EQ(DecodeEncodedWords("=?x-unknown?Q?a?= kept", known), "=?x-unknown?Q?a?= kept");
  // An unterminated encoded word stays as it is.
  EXPECT_EQ(DecodeEncodedWords("=?broken", known), "=?broken");
  // "見積" in ISO-2022-JP, then half-width katakana.
  EXPECT_EQ(Iso2022JpToShiftJis("\x1b$B8+@Q\x1b(B!"), "\x8c\xa9\x90\xcf!");
  EXPECT_EQ(Iso2022JpToShiftJis("\x1b(I1\x1b(B"), "\xb1");

  // A comment after the id is dropped, and an id without brackets is taken whole. In-Reply-To text
  // without brackets gives an empty id.
  EXPECT_EQ(FirstMessageId(" <a@b> (comment)"), "<a@b>");
  EXPECT_EQ(FirstMessageId("bare@id"), "bare@id");
  EXPECT_EQ(InReplyToId("Your message of Monday"), "");
  EXPECT_EQ(InReplyToId("<p@x> <q@x>"), "<p@x>");
  // References give their last id; tabs and trailing blanks separate ids.
  EXPECT_EQ(LastReferenceId("<a@x>\t<b@x> "), "<b@x>");
  // Control bytes, separators included, become blanks, and the ends are trimmed.
  EXPECT_EQ(CleanFieldText("  a\x02" "b\x01\t"), "a b");
  EXPECT_EQ(LeadingNumber(" 3 (Normal)"), 3u);
  // A number too large for the result gives nothing.
  EXPECT_FALSE(LeadingNumber("99999999999"));
}

TEST(HostSimMailText, MessagesBeginAtFromLinesOutsideHeaders) {
  const std::string mbx =
      "junk\r\n"
      "From: a\r\nFrom: duplicate field\r\nSubject: one\r\n\r\nbody\r\n>From: quoted\r\n"
      "FROM: b\r\nSubject: two\r\n\r\nlast line without end";
  size_t preamble = 0;
  const auto spans = SplitMailbox(mbx, &preamble);
  ASSERT_EQ(spans.size(), 2u);
  // The preamble is the 6 bytes of "junk\r\n" before the first message.
  EXPECT_EQ(preamble, 6u);
  // The second From: inside the first header and the quoted >From: in the body start no message;
  // the upper-case FROM: does.
  EXPECT_EQ(mbx.substr(spans[0].offset, 7), "From: a");
  EXPECT_EQ(mbx.substr(spans[1].offset, 7), "FROM: b");
  // The last span runs to the end of the text even though its last line has no line end.
  EXPECT_EQ(spans[1].offset + spans[1].size, mbx.size());
  const MessageHeader h(mbx.substr(spans[0].offset, spans[0].size));
  // Field lookup ignores case and takes the first of duplicate fields.
  EXPECT_EQ(h.Field("from"), "a");
  EXPECT_EQ(h.Field("SUBJECT"), "one");
}

TEST(HostSimMailText, ReorganisingPlacesParentsFirstAndBreaksRings) {
  // 0 replies to 2, 1 is alone, 2 replies to nothing here, 3 and 4 reply to each other.
  const std::vector<std::string> ids = {"<a>", "<b>", "<c>", "<d>", "<e>"};
  const std::vector<std::string> parents = {"<c>", "", "<elsewhere>", "<e>", "<d>"};
  // Mail 2 comes before its reply 0, and the replies of 3 and 4 to each other keep their file
  // order.
  EXPECT_EQ(ParentFirstOrder(ids, parents), (std::vector<size_t>{1, 2, 0, 3, 4}));
  // Duplicate ids, the second naming that same id as its parent, keep file order.
  EXPECT_EQ(ParentFirstOrder({"<a>", "<a>"}, {"", "<a>"}), (std::vector<size_t>{0, 1}));
}

}  // namespace
}  // namespace hostsim
