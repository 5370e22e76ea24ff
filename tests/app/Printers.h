/*
 * Gives QTest readable failure messages for std::string, vectors of strings and grid coordinates
 * by specializing toString, each returning a new[]-allocated C string.
 */
#pragma once
// Readable failure messages for the plain C++ values that the tests compare.

#include <QtTest>
#include <string>
#include <vector>

#include "grid/CellGrid.h"

namespace QTest {

template <>
inline char* toString(const std::string& text) {
  return toPrettyCString(text.data(), qsizetype(text.size()));
}

template <>
inline char* toString(const std::vector<std::string>& texts) {
  QByteArray out = "{";
  for (const auto& text : texts) {
    char* one = toString(text);
    // out holds just "{" until the first text is added, so the comma goes only between items; each
    // item's string is freed once copied.
    out += (out.size() > 1 ? ", " : "") + QByteArray(one);
    delete[] one;
  }
  return qstrdup(out + "}");
}

template <>
inline char* toString(const TGridCoord& cell) {
  return qstrdup(QByteArray("(") + QByteArray::number(cell.Col) + ", " +
                 QByteArray::number(cell.Row) + ")");
}

}  // namespace QTest
