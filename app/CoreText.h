#pragma once
// Text between Qt and the core. The core's texts are 8-bit: on POSIX in the
// locale's encoding, file names as the system keeps their bytes; on Windows
// in UTF-8, which its file system turns into the system's UTF-16 names.

#include <QString>
#include <string>

QString QtText(const std::string& text);
std::string CoreText(const QString& text);

// A file name for the core, written with the system's own separators (Qt
// writes '/' on every system), and back.
std::string CorePath(const QString& path);
QString QtPath(const std::string& path);
