#pragma once
// What the bytes of cell text mean as characters. The text that a grid
// loads is UTF-8 when its bytes are valid UTF-8, and Windows-1252 otherwise:
// one character per byte, the five bytes that code page leaves undefined
// (81 8D 8F 90 9D) taken as the C1 controls of the same value, so that every
// byte has a character and every character of the code page its byte.
//
// Cell bytes are never converted here. Only what is shown, typed, or
// exchanged with the desktop as characters passes through these rules; a
// character that an encoding cannot hold is refused, never replaced.

#include <cstdint>
#include <string_view>

enum class TTextEncoding { Utf8, Windows1252 };

namespace TextEncoding {

// True when the text is well-formed UTF-8: no overlong forms, no
// surrogates, nothing past U+10FFFF, no sequence cut short.
bool IsValidUtf8(std::string_view text);

// The encoding of a loaded text; an empty text is UTF-8.
TTextEncoding Detect(std::string_view text);

// The encoding's name as the user knows it: "UTF-8", "Windows-1252".
const char* Name(TTextEncoding encoding);

// The character that a Windows-1252 byte stands for.
char32_t Windows1252Char(uint8_t byte);
// The Windows-1252 byte of a character; -1 when the code page has none.
int Windows1252Byte(char32_t ch);

// True when the encoding can hold the character.
bool CanEncode(char32_t ch, TTextEncoding encoding);

}  // namespace TextEncoding
