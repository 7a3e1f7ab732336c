// The in-memory ini file: what survives a save, where new keys go, how values read.
#include <gtest/gtest.h>

#include "app/ini_file.h"

namespace retracer {
namespace {

TEST(IniFile, AFileNothingWasWrittenToComesBackByteForByte) {
  const std::string text = "; comment\n[Other]\nx = 1\n\n[Retracer]\nPosX=5";
  EXPECT_EQ(IniFile::Parse(text).Serialize(), text);
  EXPECT_EQ(IniFile::Parse("").Serialize(), "");
}

// A file saved by an editor as UTF-8 begins with a byte-order mark: the first section is still found, a write
// goes into it rather than into a second one, and the mark stays at the start.
TEST(IniFile, AByteOrderMarkBeforeTheFirstSectionIsSkipped) {
  IniFile ini = IniFile::Parse("\xEF\xBB\xBF[Retracer]\r\nPosX=7\r\n");
  EXPECT_EQ(ini.ReadInteger("Retracer", "PosX", 0), 7);
  ini.WriteInteger("Retracer", "PosY", 8);
  EXPECT_EQ(ini.Serialize(), "\xEF\xBB\xBF[Retracer]\r\nPosX=7\r\nPosY=8\r\n");
  EXPECT_EQ(IniFile::Parse("\xEF\xBB\xBFtop=1\r\n").Serialize(), "\xEF\xBB\xBFtop=1\r\n");
}

TEST(IniFile, NamesAreCaseInsensitiveAndTheFirstDuplicateCounts) {
  const IniFile ini = IniFile::Parse("[retracer]\r\nposx = 12 \r\nPOSX=13\r\n");
  EXPECT_EQ(ini.ReadInteger("Retracer", "PosX", 0), 12);
  EXPECT_EQ(ini.ReadString("RETRACER", "posX", "d"), "12");
  EXPECT_EQ(ini.ReadString("Missing", "posX", "d"), "d");
}

TEST(IniFile, NewKeysGoToTheEndOfTheirSectionAndUnknownLinesStay) {
  IniFile ini = IniFile::Parse("top=1\r\n[A]\r\n;note\r\nk=1\r\nodd line\r\n\r\n[B]\r\nz=9\r\n");
  ini.WriteString("a", "New", "v");
  ini.WriteString("A", "Second", "w");
  ini.WriteInteger("C", "n", -3);
  ini.WriteString("A", "K", "2");  // an existing key is replaced where it stands, keeping its spelling
  EXPECT_EQ(ini.Serialize(),
            "top=1\r\n[A]\r\n;note\r\nk=2\r\nodd line\r\nNew=v\r\nSecond=w\r\n\r\n[B]\r\nz=9\r\n[C]\r\nn=-3\r\n");
}

TEST(IniFile, IntegersAndBooleans) {
  const IniFile ini = IniFile::Parse(
      "[S]\nDec=42\nHex=0x10\nJunk=12abc\nEmpty=\nBig=4294967296\nTwo=2\nZero=0\nNeg=-5\n");
  struct Case {
    const char* key;
    int32_t expected;
  } cases[] = {{"Dec", 42}, {"Hex", 16}, {"Junk", 77}, {"Empty", 77}, {"Big", 77}, {"Neg", -5}, {"None", 77}};
  for (const Case& c : cases) EXPECT_EQ(ini.ReadInteger("S", c.key, 77), c.expected) << c.key;
  EXPECT_TRUE(ini.ReadBool("S", "Two", false));
  EXPECT_FALSE(ini.ReadBool("S", "Zero", true));
  EXPECT_TRUE(ini.ReadBool("S", "Junk", true));
  EXPECT_FALSE(ini.ReadBool("S", "Junk", false));
}

TEST(IniFile, EraseSectionLeavesTheOthersAndLineBreaksNeverEnterTheFile) {
  IniFile ini = IniFile::Parse("[0]\r\nLevel=1\r\n[keep]\r\na=b\r\n[1]\r\nLevel=2\r\n");
  ini.EraseSection("1");
  ini.EraseSection("nothing");
  ini.WriteString("0", "Subject", "two\r\nlines");
  EXPECT_EQ(ini.Serialize(), "[0]\r\nLevel=1\r\nSubject=two  lines\r\n[keep]\r\na=b\r\n");
  EXPECT_FALSE(ini.SectionExists("1"));
  EXPECT_TRUE(ini.SectionExists("KEEP"));
}

}  // namespace
}  // namespace retracer
