#pragma once

#include <string>

// Version records hold UTF-16 text; the program's 8-bit text is UTF-8.
// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);
