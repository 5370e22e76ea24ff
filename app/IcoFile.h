#pragma once
// The bytes of an icon file (.ico) for Windows, which takes the executable's
// icon from such a file through the resource compiler.

#include <QByteArray>
#include <QImage>

// One picture of at most 256 x 256 pixels, kept in 32-bit colour with its
// transparency, and with the one-bit mask that older readers look at.
QByteArray IcoFileOf(const QImage& image);
