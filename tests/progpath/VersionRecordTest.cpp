/*
 * Builds a version record with TVersionRecordBuilder, then reads it back through VerQueryValue and
 * VersionRecordLength. It also reads copies of the record that are padded, cut short or patched in
 * place. The fixture constructor builds one record that every fixture test shares, and each test
 * damages either a copy or the member itself. The builder tests check the resource-script text and
 * the inputs that make the builder throw.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "progpath/ByteOrder.h"
#include "progpath/VersionRecord.h"
#include "progpath/VersionRecordBuilder.h"

namespace {

// The two 16-bit ids stored little-endian, low byte first, as the record holds them.
const std::string Translation = "\x09\x04\xE4\x04";  // 0x0409, 0x04E4

class VersionRecordTest : public testing::Test {
 protected:
  VersionRecordTest() {
    TFixedFileInfo fixed;
    fixed.FileVersion = {1, 2, 3, 4};
    FBuilder.SetFixedInfo(fixed);
    FBuilder.AddString(u"040904E4", u"CompanyName", u"Acme");
    FBuilder.AddString(u"040904E4", u"LegalTrademarks",
                       u"Gr\u00FC\u00DFe \U0001F600");
    // A lone high surrogate; it reads back as U+FFFD between "a" and "z".
    FBuilder.AddString(u"040904E4", u"Broken", u"a\xD800z");
    // An empty value still queries as "" rather than failing.
    FBuilder.AddString(u"040904E4", u"Comments", u"");
    FBuilder.AddTranslation(0x0409, 0x04E4);
    FRecord = FBuilder.Build();
  }

  // The value of "key", or "(none)" when the query fails.
  std::string Query(const std::string& key) const {
    return Query(FRecord, key);
  }
  static std::string Query(const TBytes& record, const std::string& key) {
    TVersionValue value;
    // A failed query gives "(none)", so it stays distinct from a present but empty value.
    return VerQueryValue(record, key, value) ? value.Bytes : "(none)";
  }

  TVersionRecordBuilder FBuilder;
  TBytes FRecord;
};

TEST_F(VersionRecordTest, KeysWalkTheTreeWithoutRegardToCase) {
  // Parts of a key match in any case. A block key gives "". A missing string, a missing language
  // block or a key that skips a level gives "(none)".
  const struct {
    std::string Key, Value;
  } cases[] = {
      {"\\StringFileInfo\\040904E4\\CompanyName", "Acme"},
      {"\\stringfileinfo\\040904e4\\COMPANYNAME", "Acme"},
      {"\\StringFileInfo\\040904E4\\LegalTradeMarks",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xF0\x9F\x98\x80"},
      {"\\StringFileInfo\\040904E4\\Broken",
       "a\xEF\xBF\xBDz"},  // a lone surrogate
      {"\\StringFileInfo\\040904E4\\Comments", ""},
      {"\\StringFileInfo\\040904E4", ""},
      {"\\VarFileInfo\\Translation", Translation},
      {"\\StringFileInfo\\040904E4\\ProductName", "(none)"},
      {"\\StringFileInfo\\040704B0\\CompanyName", "(none)"},
      {"\\CompanyName", "(none)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Value, Query(c.Key)) << c.Key;
}

TEST_F(VersionRecordTest, RootHoldsTheFixedPart) {
  TVersionValue value;
  ASSERT_TRUE(VerQueryValue(FRecord, "\\", value));
  // The 52 bytes are 13 little-endian 32-bit fields. Version {1,2,3,4} packs as 0x00010002 at
  // offset 8 and 0x00030004 at offset 12.
  ASSERT_EQ(52u, value.Bytes.size());
  const auto* fixed = reinterpret_cast<const uint8_t*>(value.Bytes.data());
  EXPECT_EQ(0xFEEF04BDu, ReadLe32(fixed));
  EXPECT_EQ(0x00010002u, ReadLe32(fixed + 8));
  EXPECT_EQ(0x00030004u, ReadLe32(fixed + 12));
}

TEST_F(VersionRecordTest, RecordLengthIsTheRootsLength) {
  TBytes padded = FRecord;
  // Trailing bytes do not count, since the length comes from the root node's own length field.
  padded.resize(FRecord.size() + 100, 0xAA);
  EXPECT_EQ(FRecord.size(), VersionRecordLength(padded.data(), padded.size()));

  TBytes renamed = FRecord;
  renamed[6] = 'W';  // "WS_VERSION_INFO"
  // A changed root key makes the length 0. Five bytes are too few for the root header, so they
  // also give 0.
  EXPECT_EQ(0u, VersionRecordLength(renamed.data(), renamed.size()));
  EXPECT_EQ(0u, VersionRecordLength(FRecord.data(), 5));
}

TEST_F(VersionRecordTest, TruncatedRecordGivesWholeStringsOrNone) {
  // Every prefix size from 0 to the whole record: a string query gives all of "Acme", "" or
  // "(none)", never part of it.
  for (size_t size = 0; size <= FRecord.size(); ++size) {
    TBytes cut(FRecord.begin(), FRecord.begin() + size);
    std::string company = Query(cut, "\\StringFileInfo\\040904E4\\CompanyName");
    std::string translation = Query(cut, "\\VarFileInfo\\Translation");
    EXPECT_TRUE(company == "Acme" || company == "" || company == "(none)")
        << size;
    // A binary value is cut at its node's end: a prefix of the whole.
    EXPECT_TRUE(translation == "(none)" ||
                Translation.rfind(translation, 0) == 0)
        << size;
  }
}

TEST_F(VersionRecordTest, StringWithoutNulIsEmpty) {
  // Turn the NUL after "Acme" into a letter: no NUL is left inside its node.
  size_t node = NodeOffset(FRecord, u"CompanyName");
  // The node length sits at the node's start, and its last two bytes are the UTF-16 NUL that ends
  // the value.
  size_t nul = node + ReadLe16(&FRecord[node]) - 2;
  Poke(FRecord, nul, 'x', 2);
  EXPECT_EQ("", Query("\\StringFileInfo\\040904E4\\CompanyName"));
  // Comments, the following node, still reads as "", so only the poked node loses its value.
  EXPECT_EQ("", Query("\\StringFileInfo\\040904E4\\Comments"));
}

TEST_F(VersionRecordTest, NodeLengthsThatCannotBeWalked) {
  size_t company = NodeOffset(FRecord, u"CompanyName");
  TBytes zero = FRecord;
  // With length 0 the walk cannot step past CompanyName to its siblings. VarFileInfo is still
  // reached through its own parent's length.
  Poke(zero, company, 0, 2);  // the walk cannot step past it
  EXPECT_EQ("(none)", Query(zero, "\\StringFileInfo\\040904E4\\Comments"));
  EXPECT_EQ(Translation, Query(zero, "\\VarFileInfo\\Translation"));

  TBytes longer = FRecord;
  // A length of 0xFFFF is clamped to the end of the parent block, so the value still reads.
  Poke(longer, company, 0xFFFF, 2);  // cut at its block's end
  EXPECT_EQ("Acme", Query(longer, "\\StringFileInfo\\040904E4\\CompanyName"));

  TBytes longValue = FRecord;
  size_t translation = NodeOffset(FRecord, u"Translation");
  Poke(longValue, translation + 2, 0xFFFF, 2);  // value length past the record
  // The value length is clamped to the node, which leaves the 4 stored bytes.
  EXPECT_EQ(4u, Query(longValue, "\\VarFileInfo\\Translation").size());
}

// What a resource compiler reads: every value as a wide string, anything but
// plain ASCII escaped, and a hex digit after an escape escaped too, since the
// escape would take it.
TEST(VersionRecordBuilderTest, WritesTheRecordAsAResourceScript) {
  TVersionRecordBuilder builder;
  TFixedFileInfo fixed;
  fixed.FileVersion = {1, 0, 1, 0};
  fixed.ProductVersion = {2, 3, 4, 65535};
  fixed.FlagsMask = 0x3F;
  fixed.Os = 4;
  fixed.Type = 1;
  builder.SetFixedInfo(fixed);
  builder.AddString(u"040904E4", u"CompanyName", u"Gr\u00FC\u00DFe");
  builder.AddString(u"040904E4", u"Comments", u"say \"hi\" \\9");
  builder.AddString(u"040904E4", u"ProductName", u"");
  builder.AddTranslation(0x0409, 0x04E4);
  EXPECT_EQ(R"(1 VERSIONINFO
FILEVERSION 1,0,1,0
PRODUCTVERSION 2,3,4,65535
FILEFLAGSMASK 0x3F
FILEFLAGS 0x0
FILEOS 0x4
FILETYPE 0x1
FILESUBTYPE 0x0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904E4"
    BEGIN
      VALUE "CompanyName", L"Gr\x00FC\x00DF\x0065"
      VALUE "Comments", L"say \x0022hi\x0022 \x005C\x0039"
      VALUE "ProductName", L""
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x0409, 0x04E4
  END
END
)",
            builder.ResourceScript());

  // With Date nonzero, ResourceScript throws invalid_argument instead of writing the script.
  fixed.Date = 1;
  builder.SetFixedInfo(fixed);
  EXPECT_THROW(builder.ResourceScript(), std::invalid_argument);
}

TEST(VersionRecordBuilderTest, RecordTooLongForItsLengthField) {
  TVersionRecordBuilder builder;
  // 40000 UTF-16 units take 80000 bytes, more than a 16-bit length field can hold (65535), so
  // Build throws.
  builder.AddString(u"040904E4", u"Comments", std::u16string(40000, u'x'));
  EXPECT_THROW(builder.Build(), std::length_error);
}

}  // namespace
