/*
 * Lays out version records in memory and as resource script text. Node writes the name, the padded
 * value and the padded children, then patches the header with the final length. Build nests
 * strings into blocks, blocks into StringFileInfo, translations into VarFileInfo, and puts the
 * fixed part in the root. ResourceScript writes the same strings, translations and fixed fields as
 * text.
 */
#include "progpath/VersionRecordBuilder.h"

#include <cstdio>
#include <stdexcept>

#include "progpath/ByteSource.h"
#include "progpath/VersionRecord.h"

namespace {

// Written as the first two words of the fixed part.
constexpr uint32_t FixedInfoSignature = 0xFEEF04BD;
constexpr uint32_t FixedInfoLayoutVersion = 0x00010000;

// Little-endian, low byte first.
void Put16(TBytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(TBytes& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

void PutText(TBytes& out, const std::u16string& text) {
  for (char16_t unit : text) Put16(out, unit);
  Put16(out, 0);
}

// Zero-fills up to the next multiple of four: size 13 becomes 16.
void Pad4(TBytes& out) { out.resize((out.size() + 3) & ~size_t{3}); }

// Every node starts at a four-byte boundary of the record, so aligning within
// the node aligns within the record.
TBytes Node(const std::u16string& name, uint16_t type, const TBytes& value,
            uint16_t valueLength, const std::vector<TBytes>& children) {
  // Placeholder header, patched once the node's full size is known.
  TBytes out(6, 0);
  PutText(out, name);
  Pad4(out);
  out.insert(out.end(), value.begin(), value.end());
  // Padding goes before each child but not after the last, so a node's length leaves out trailing
  // padding.
  for (const TBytes& child : children) {
    Pad4(out);
    out.insert(out.end(), child.begin(), child.end());
  }
  // Checked before the 16-bit length is written. A child that fits can still make its parent too
  // long, and the parent's own check catches that.
  if (out.size() > MaxVersionRecordSize)
    throw std::length_error("version record too long");
  out[0] = static_cast<uint8_t>(out.size());
  out[1] = static_cast<uint8_t>(out.size() >> 8);
  out[2] = static_cast<uint8_t>(valueLength);
  out[3] = static_cast<uint8_t>(valueLength >> 8);
  // Only the low byte is written. The high byte stays zero from the placeholder, which holds for
  // types 0 and 1.
  out[4] = static_cast<uint8_t>(type);
  return out;
}

// "1.0" takes four units with its NUL, so 8 bytes and a value length of 4.
TBytes TextNode(const std::u16string& name, const std::u16string& text) {
  TBytes value;
  PutText(value, text);
  // The length of a text value counts its units, NUL included.
  return Node(name, VersionTextType, value,
              static_cast<uint16_t>(value.size() / 2), {});
}

// {1,2,3,4} gives High 0x00010002 and Low 0x00030004.
uint32_t High(const std::array<uint16_t, 4>& v) {
  return uint32_t{v[0]} << 16 | v[1];
}
uint32_t Low(const std::array<uint16_t, 4>& v) {
  return uint32_t{v[2]} << 16 | v[3];
}

// Thirteen 32-bit words, 52 bytes. Date is split high word first.
TBytes FixedInfoBytes(const TFixedFileInfo& info) {
  TBytes out;
  for (uint32_t v :
       {FixedInfoSignature, FixedInfoLayoutVersion, High(info.FileVersion),
        Low(info.FileVersion), High(info.ProductVersion),
        Low(info.ProductVersion), info.FlagsMask, info.Flags, info.Os,
        info.Type, info.Subtype, static_cast<uint32_t>(info.Date >> 32),
        static_cast<uint32_t>(info.Date)})
    Put32(out, v);
  return out;
}

std::string Hex(uint32_t v, int digits) {
  char text[16];
  // "0x" and at least "digits" uppercase digits: Hex(0x3F, 1) gives "0x3F".
  std::snprintf(text, sizeof text, "0x%0*X", digits, v);
  return text;
}

std::string VersionParts(const std::array<uint16_t, 4>& v) {
  return std::to_string(v[0]) + "," + std::to_string(v[1]) + "," +
         std::to_string(v[2]) + "," + std::to_string(v[3]);
}

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
         (c >= u'A' && c <= u'F');
}

// A wide string literal of the script. Anything but plain ASCII goes as a
// \x escape of four digits; since an escape takes every hex digit that
// follows it, a hex digit right after one is escaped too.
std::string WideLiteral(const std::u16string& text) {
  std::string out = "L\"";
  bool afterEscape = false;
  for (char16_t c : text) {
    bool plain = c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\' &&
                 !(afterEscape && IsHexDigit(c));
    if (plain) {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%04X", unsigned{c});
      out += escape;
    }
    // This chains, so escaped text followed by "1" yields "\x0031" for the digit rather than a
    // bare "1" that the previous escape would swallow.
    afterEscape = !plain;
  }
  return out + "\"";
}

// A name of the script (a key or a block's code): plain ASCII only.
std::string NameLiteral(const std::u16string& text) {
  std::string out = "\"";
  for (char16_t c : text) {
    // Refuses rather than escaping, since a name here must be plain ASCII.
    if (c < 0x20 || c >= 0x7F || c == u'"' || c == u'\\')
      throw std::invalid_argument("a version record name a script cannot hold");
    out += static_cast<char>(c);
  }
  return out + "\"";
}

}  // namespace

void TVersionRecordBuilder::AddString(const std::u16string& blockCode,
                                      const std::u16string& name,
                                      const std::u16string& value) {
  // Blocks are searched in order and matched exactly. A repeated name inside a block is kept
  // twice.
  for (auto& block : FBlocks) {
    if (block.first == blockCode) {
      block.second.emplace_back(name, value);
      return;
    }
  }
  FBlocks.push_back({blockCode, {{name, value}}});
}

void TVersionRecordBuilder::AddTranslation(uint16_t language,
                                           uint16_t codePage) {
  // Four bytes per call, language then code page.
  Put16(FTranslations, language);
  Put16(FTranslations, codePage);
}

std::vector<uint8_t> TVersionRecordBuilder::Build() const {
  std::vector<TBytes> sections;
  // A section with no entries is left out entirely.
  if (!FBlocks.empty()) {
    std::vector<TBytes> blocks;
    for (const auto& block : FBlocks) {
      std::vector<TBytes> strings;
      for (const auto& entry : block.second)
        strings.push_back(TextNode(entry.first, entry.second));
      // A block is a text node with value length 0, so a lookup of it yields empty text.
      blocks.push_back(Node(block.first, VersionTextType, {}, 0, strings));
    }
    sections.push_back(Node(u"StringFileInfo", VersionTextType, {}, 0, blocks));
  }
  if (!FTranslations.empty()) {
    // Binary type, so the value length counts bytes.
    TBytes var = Node(u"Translation", VersionBinaryType, FTranslations,
                      static_cast<uint16_t>(FTranslations.size()), {});
    sections.push_back(Node(u"VarFileInfo", VersionTextType, {}, 0, {var}));
  }
  TBytes fixed = FixedInfoBytes(FFixedInfo);
  // The root's value is the 52-byte fixed part.
  return Node(u"VS_VERSION_INFO", VersionBinaryType, fixed,
              static_cast<uint16_t>(fixed.size()), sections);
}

std::string TVersionRecordBuilder::ResourceScript() const {
  // The script has no statement for the date, so a nonzero date would be lost.
  if (FFixedInfo.Date != 0)
    throw std::invalid_argument("a resource script cannot set a file date");
  const TFixedFileInfo& f = FFixedInfo;
  std::string rc = "1 VERSIONINFO\n";
  rc += "FILEVERSION " + VersionParts(f.FileVersion) + "\n";
  rc += "PRODUCTVERSION " + VersionParts(f.ProductVersion) + "\n";
  rc += "FILEFLAGSMASK " + Hex(f.FlagsMask, 1) + "\n";
  rc += "FILEFLAGS " + Hex(f.Flags, 1) + "\n";
  rc += "FILEOS " + Hex(f.Os, 1) + "\n";
  rc += "FILETYPE " + Hex(f.Type, 1) + "\n";
  rc += "FILESUBTYPE " + Hex(f.Subtype, 1) + "\n";
  rc += "BEGIN\n";
  if (!FBlocks.empty()) {
    rc += "  BLOCK \"StringFileInfo\"\n  BEGIN\n";
    for (const auto& block : FBlocks) {
      rc += "    BLOCK " + NameLiteral(block.first) + "\n    BEGIN\n";
      for (const auto& entry : block.second)
        rc += "      VALUE " + NameLiteral(entry.first) + ", " +
              WideLiteral(entry.second) + "\n";
      rc += "    END\n";
    }
    rc += "  END\n";
  }
  if (!FTranslations.empty()) {
    rc += "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\"";
    // Rebuilds each 16-bit number from its two bytes: AddTranslation(0x0102, 0x0304) prints
    // "0x0102, 0x0304".
    for (size_t i = 0; i + 1 < FTranslations.size(); i += 2)
      rc +=
          ", " + Hex(uint32_t{FTranslations[i]} | FTranslations[i + 1] << 8, 4);
    rc += "\n  END\n";
  }
  return rc + "END\n";
}
