#pragma once
// Cell bytes as the characters they stand for, and characters back to
// bytes, in an encoding whose rules are in grid/TextEncoding.h. What is
// drawn, what the editor shows and writes, and the desktop clipboard's text
// all pass through these two functions.

#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>

#include "grid/TextEncoding.h"

namespace CellTextCodec {

// The characters of the bytes. In UTF-8 a byte that is no part of a valid
// sequence shows as U+FFFD (a grid of UTF-8 text holds such bytes only when
// they were pasted from Kelvane's own clipboard).
QString Decoded(std::string_view bytes, TTextEncoding encoding);

// The bytes of the text; nothing when it holds a character that the
// encoding cannot, whose code is then put in *refused.
std::optional<std::string> Encoded(QStringView text, TTextEncoding encoding,
                                   char32_t* refused = nullptr);

// Calls visit(ch) for every character of the text in turn, a surrogate pair
// as one character, a surrogate alone as itself, until visit returns false.
// False when it did.
template <class TVisit>
bool ForEachChar(QStringView text, TVisit&& visit) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t ch = text[i].unicode();
    if (text[i].isHighSurrogate() && i + 1 < text.size() &&
        text[i + 1].isLowSurrogate()) {
      ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    if (!visit(ch)) return false;
  }
  return true;
}

}  // namespace CellTextCodec
