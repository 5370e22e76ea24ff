// TSheetGrid: drawing. Only the cells in view are visited, so the cost of a
// paint depends on the size of the window, not on the size of the grid.

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "grid/GridText.h"
#include "sheet/SheetGrid.h"

namespace {
const QColor Silver(192, 192, 192);
const QColor DarkGrey(128, 128, 128);
}  // namespace

struct TSheetGrid::TPaintContext {
  QPainter& Painter;
  TCellRange Selection;
  TGridCoord Current;
  QColor LineColor;             // between cells outside the headings
  const QFont* Font = nullptr;  // the font the painter holds
  int Ascent = 0;
  int LineHeight = 0;
};

void TSheetGrid::paintEvent(QPaintEvent* event) {
  EnsureGeometry();
  QPainter painter(viewport());
  const QPalette& colors = palette();
  const QColor base = colors.color(QPalette::Base);
  TPaintContext context{painter, Selection(), Current(),
                        base == Silver ? DarkGrey : Silver};

  const std::vector<TShownLine> cols = ShownCols();
  const std::vector<TShownLine> rows = ShownRows();
  const QRect dirty = event->rect();
  for (const TShownLine& row : rows) {
    if (row.Pos > dirty.bottom() || row.Pos + row.Size < dirty.top()) continue;
    for (const TShownLine& col : cols) {
      if (col.Pos > dirty.right() || col.Pos + col.Size < dirty.left())
        continue;
      PaintCell(context, col.Index, row.Index,
                QRect(col.Pos, row.Pos, col.Size, row.Size));
    }
  }

  // Past the last column and below the last row lies the grid's colour.
  const int right = cols.empty() ? 0 : cols.back().Pos + cols.back().Size + 1;
  const int bottom = rows.empty() ? 0 : rows.back().Pos + rows.back().Size + 1;
  const QRect all = viewport()->rect();
  painter.fillRect(QRect(QPoint(right, 0), all.bottomRight()), base);
  painter.fillRect(QRect(QPoint(0, bottom), QPoint(right - 1, all.bottom())),
                   base);

  if (FSizingCol >= 0) {  // where the dragged border would go
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(QRect(FSizingLine, 0, 1, all.height()), Qt::white);
  }
}

void TSheetGrid::PaintCell(TPaintContext& context, int32_t col, int32_t row,
                           const QRect& cell) {
  QPainter& painter = context.Painter;
  const QPalette& colors = palette();
  const bool heading = IsHeadingCell(col, row);
  const bool current = col == context.Current.Col && row == context.Current.Row;
  const TCellRange& range = context.Selection;
  const bool selected = !heading && col >= range.Left && col <= range.Right &&
                        row >= range.Top && row <= range.Bottom;

  // The grid lines on the cell's right and bottom, one pixel each.
  const QColor line = heading ? QColor(Qt::black) : context.LineColor;
  painter.fillRect(QRect(cell.right() + 1, cell.top(), 1, cell.height() + 1),
                   line);
  painter.fillRect(QRect(cell.left(), cell.bottom() + 1, cell.width(), 1),
                   line);
  if (cell.isEmpty() || (current && EditorMode()))
    return;  // the editor covers it

  QColor fill = heading    ? colors.color(QPalette::Button)
                : selected ? colors.color(QPalette::Highlight)
                           : colors.color(QPalette::Base);
  painter.fillRect(cell, fill);

  std::string_view text = CellView(col, row);
  if (!text.empty()) {
    const QFont* font = heading ? &FHeadingFont : &this->font();
    if (context.Font != font) {
      painter.setFont(*font);
      QFontMetrics metrics(*font);
      context.Font = font;
      context.Ascent = metrics.ascent();
      context.LineHeight = metrics.height();
    }
    painter.setPen(heading    ? colors.color(QPalette::WindowText)
                   : selected ? QColor(Qt::white)
                              : colors.color(QPalette::Text));
    PaintText(context, text, cell.adjusted(2, 2, -2, -2));
  }

  if (heading) {  // a raised edge
    painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), 1),
                     colors.color(QPalette::Light));
    painter.fillRect(QRect(cell.left(), cell.top(), 1, cell.height()),
                     colors.color(QPalette::Light));
    painter.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1),
                     colors.color(QPalette::Dark));
    painter.fillRect(QRect(cell.right(), cell.top(), 1, cell.height()),
                     colors.color(QPalette::Dark));
  }

  if (current) {  // the dotted focus rectangle, inverting what lies under it
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen dots(Qt::white, 0);
    dots.setDashPattern({1, 1});
    painter.setPen(dots);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
    painter.restore();
  }
}

void TSheetGrid::PaintText(TPaintContext& context, std::string_view text,
                           const QRect& box) {
  if (box.isEmpty()) return;
  QPainter& painter = context.Painter;
  painter.setClipRect(box);
  // Each line break starts a line; lines below the box, and bytes far
  // beyond its right edge or the viewport's, are never decoded or drawn: a
  // column fitted to a text of millions of bytes is far wider than the view.
  const int shown = std::min(box.right(), viewport()->width()) - box.left();
  const size_t maxBytes = 4 * (static_cast<size_t>(std::max(shown, 0)) + 16);
  GridText::TLineReader lines(text);
  std::string_view line;
  for (int y = box.top(); y <= box.bottom() && lines.Next(line);
       y += context.LineHeight) {
    if (line.empty()) continue;
    line = line.substr(0, maxBytes);
    painter.drawText(QPoint(box.left(), y + context.Ascent), DecodedText(line));
  }
  painter.setClipping(false);
}
