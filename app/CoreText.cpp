/*
 * Converts text and file names between Qt strings and the core's 8-bit strings. On Windows this
 * always goes through UTF-8; elsewhere it goes through the locale and Qt's file-name encoding.
 */
#include "app/CoreText.h"

#include <QDir>
#include <QFile>

#ifdef _WIN32

QString QtText(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string CoreText(const QString& text) {
  return text.toUtf8().toStdString();
}

std::string CorePath(const QString& path) {
  return CoreText(QDir::toNativeSeparators(path));
}

// The name passes through unchanged here, since only CorePath rewrites separators.
QString QtPath(const std::string& path) { return QtText(path); }

#else

QString QtText(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
}

std::string CoreText(const QString& text) {
  return text.toLocal8Bit().toStdString();
}

std::string CorePath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

QString QtPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

#endif
