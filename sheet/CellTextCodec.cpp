/*
 * Converts cell bytes to Qt text and back in UTF-8 or Windows-1252. Decoding UTF-8 goes to Qt,
 * while Windows-1252 maps each byte through the table in TextEncoding. Encoding first checks every
 * character with CanEncode; Windows-1252 bytes are gathered during that walk, while UTF-8 is
 * produced in one conversion after the whole text passes.
 */
#include "sheet/CellTextCodec.h"

namespace CellTextCodec {

QString Decoded(std::string_view bytes, TTextEncoding encoding) {
  const auto size = static_cast<qsizetype>(bytes.size());
  if (encoding == TTextEncoding::Utf8)
    return QString::fromUtf8(bytes.data(), size);
  // Each byte becomes exactly one UTF-16 unit, so the string is sized to the byte count up front.
  QString text(size, Qt::Uninitialized);
  QChar* out = text.data();
  for (unsigned char byte : bytes)
    *out++ = QChar(static_cast<char16_t>(TextEncoding::Windows1252Char(byte)));
  return text;
}

std::optional<std::string> Encoded(QStringView text, TTextEncoding encoding,
                                   char32_t* refused) {
  std::string bytes;
  // One byte per unit at most, since a pair is a character that would be refused.
  if (encoding == TTextEncoding::Windows1252)
    bytes.reserve(static_cast<size_t>(text.size()));
  const bool whole = ForEachChar(text, [&](char32_t ch) {
    // A surrogate alone is no character: refused in either encoding.
    if (!TextEncoding::CanEncode(ch, encoding)) {
      // Only the first refused character is reported, and the bytes gathered so far are dropped.
      if (refused) *refused = ch;
      return false;
    }
    if (encoding == TTextEncoding::Windows1252)
      bytes.push_back(static_cast<char>(TextEncoding::Windows1252Byte(ch)));
    return true;
  });
  if (!whole) return std::nullopt;
  // Converted only once the whole text has passed, so refused text costs no conversion.
  if (encoding == TTextEncoding::Utf8) {
    QByteArray utf8 = text.toUtf8();
    bytes.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
  }
  return bytes;
}

}  // namespace CellTextCodec
