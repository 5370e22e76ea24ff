// What cell bytes mean as characters: the encoding a load detects, the
// Windows-1252 code page byte by byte, and that nothing converts the bytes.

#include <gtest/gtest.h>

#include "grid/TextEncoding.h"
#include "tests/grid/GridTestSupport.h"

namespace {

using namespace std::string_literals;

TEST(TextEncoding, ValidUtf8IsUtf8AndAnythingElseWindows1252) {
  struct TCase {
    std::string Bytes;
    TTextEncoding Encoding;
  } cases[] = {
      {"", TTextEncoding::Utf8},
      {"plain ASCII\tcells\r\n", TTextEncoding::Utf8},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", TTextEncoding::Utf8},
      {"\xEF\xBB\xBF"
       "bom",
       TTextEncoding::Utf8},
      {"\xF4\x8F\xBF\xBF", TTextEncoding::Utf8},  // U+10FFFF, the last
      {"\xED\x9F\xBF", TTextEncoding::Utf8},      // U+D7FF, before surrogates
      {"h\th\r\nh\tcaf\xE9\r\n", TTextEncoding::Windows1252},
      {"caf\xC3\xA9 then caf\xE9", TTextEncoding::Windows1252},
      {"\x80", TTextEncoding::Windows1252},  // a lone continuation
      {"\xC3", TTextEncoding::Windows1252},  // cut short at the end
      {"\xE2\x82"
       "x",
       TTextEncoding::Windows1252},                      // cut short mid-text
      {"\xC0\x80", TTextEncoding::Windows1252},          // overlong NUL
      {"\xE0\x9F\xBF", TTextEncoding::Windows1252},      // overlong three bytes
      {"\xF0\x8F\xBF\xBF", TTextEncoding::Windows1252},  // overlong four
      {"\xED\xA0\x80", TTextEncoding::Windows1252},      // a surrogate
      {"\xF4\x90\x80\x80", TTextEncoding::Windows1252},  // past U+10FFFF
      {"\xF5\x80\x80\x80", TTextEncoding::Windows1252},
      {"\xFF\xFE", TTextEncoding::Windows1252},
      {std::string(1000, 'a') + "\xE9" + std::string(7, 'b'),
       TTextEncoding::Windows1252},  // past a long run of ASCII
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.Encoding, TextEncoding::Detect(c.Bytes)) << c.Bytes;
}

TEST(TextEncoding, Windows1252HasACharacterForEveryByteAndBack) {
  struct TCase {
    uint8_t Byte;
    char32_t Char;
  } cases[] = {
      {0x41, U'A'},   {0x80, 0x20AC},  // euro sign
      {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
      {0x9D, 0x009D},  // the five undefined bytes: C1 controls
      {0x8A, 0x0160}, {0x96, 0x2013}, {0x99, 0x2122}, {0x9F, 0x0178},
      {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(c.Char, TextEncoding::Windows1252Char(c.Byte)) << int(c.Byte);
    EXPECT_EQ(c.Byte, TextEncoding::Windows1252Byte(c.Char)) << int(c.Byte);
  }
  for (int byte = 0; byte < 256; ++byte)
    EXPECT_EQ(byte, TextEncoding::Windows1252Byte(TextEncoding::Windows1252Char(
                        static_cast<uint8_t>(byte))));
}

TEST(TextEncoding, CharactersThatAnEncodingCannotHoldAreRefused) {
  struct TCase {
    char32_t Char;
    bool Utf8, Windows1252;
  } cases[] = {
      {U'a', true, true},       {0x00E9, true, true},  // é
      {0x20AC, true, true},                            // €
      {0x0080, true, false},   // a C1 control that 1252 gives a letter
      {0x0100, true, false},   // Ā
      {0x4E2D, true, false},   // 中
      {0xFFFD, true, false},   // the replacement character itself
      {0x1D11E, true, false},  // outside the BMP
      {0xD800, false, false},  // a surrogate is no character
      {0x110000, false, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(c.Utf8, TextEncoding::CanEncode(c.Char, TTextEncoding::Utf8))
        << std::hex << c.Char;
    EXPECT_EQ(c.Windows1252,
              TextEncoding::CanEncode(c.Char, TTextEncoding::Windows1252))
        << std::hex << c.Char;
  }
}

// --- The grid's encoding ------------------------------------------------

class GridEncodingTest : public ::testing::Test {
 protected:
  void Load(std::string_view text) {
    Grid.LoadCellsFromText(TTextBuffer::CopyOf(text));
  }
  std::string Saved() const {
    return std::string(
        Grid.WriteCellsToStream('\t', TCellRange::WholeGrid())->Bytes());
  }
  TFakeMeasurer Measurer;  // 6 pixels a character
  TRecordingGrid Grid;
};

TEST_F(GridEncodingTest, ALoadDecidesItAndKeepsEveryByte) {
  EXPECT_EQ(TTextEncoding::Utf8, Grid.Encoding());  // a fresh grid
  Load("h\th\t\r\nh\tcaf\xE9\t\r\n");
  EXPECT_EQ(TTextEncoding::Windows1252, Grid.Encoding());
  EXPECT_TRUE(Grid.Saw("encoding"));
  EXPECT_EQ("caf\xE9", Grid.Cells(1, 1));
  Grid.SetCells(2, 1, "\x81\x8D\x8F\x90\x9D");
  EXPECT_EQ(
      "h\th\t\t\t\t\r\nh\tcaf\xE9\t\x81\x8D\x8F\x90\x9D\t\t\t\r\n"
      "\t\t\t\t\t\r\n\t\t\t\t\t\r\n\t\t\t\t\t\r\n"s,
      Saved());

  Grid.ClearEvents();
  Load("caf\xC3\xA9\t\r\n");
  EXPECT_EQ(TTextEncoding::Utf8, Grid.Encoding());
  EXPECT_TRUE(Grid.Saw("encoding"));
  Load("x\t\xE9\r\n");
  Load("");  // an empty text is UTF-8
  EXPECT_EQ(TTextEncoding::Utf8, Grid.Encoding());
  // Bytes past the first NUL are not read and do not count.
  Load("caf\xC3\xA9\0\xE9"s);
  EXPECT_EQ(TTextEncoding::Utf8, Grid.Encoding());
}

TEST_F(GridEncodingTest, OnlyALoadChangesIt) {
  Load("\xE9\r\n");
  Grid.ClearEvents();
  TMemoryStream stream("caf\xC3\xA9\t\r\n"s);
  Grid.ReadCellsFromStream(&stream, '\t', TCellRange{1, 1, 1, 1});
  Grid.SetCells(2, 2, "\xE2\x82\xAC");
  EXPECT_EQ(TTextEncoding::Windows1252, Grid.Encoding());
  EXPECT_FALSE(Grid.Saw("encoding"));
}

TEST_F(GridEncodingTest, FittingMeasuresTheCharactersTheBytesStandFor) {
  Grid.SetTextMeasurer(&Measurer);
  for (const char* text :
       {"h\t\r\nh\tcaf\xE9\r\n", "h\t\r\nh\tcaf\xC3\xA9\r\n"}) {
    Load(text);
    Grid.SetCells(1, 2, "\xC3\xA9\r\nx");  // one character or two
    Grid.FitColumnWidths();
    EXPECT_EQ(4 * 6 + 4, Grid.ColWidths(1)) << text;
    EXPECT_EQ((Grid.Encoding() == TTextEncoding::Utf8 ? 1 : 2) * 6 + 4,
              Grid.CellTextExtent(1, 2).Width)
        << text;
  }
}

}  // namespace
