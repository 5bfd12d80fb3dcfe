#pragma once

#include <QHeaderView>

namespace lumetra::app {

// The grid's row numbers: right-aligned with room to their right and a line after them, so that a
// number never reads as one with the digits of a cell scrolled half under it ("1" and "306.6"
// as "1306.6").
class RowNumberHeader : public QHeaderView {
    Q_OBJECT
public:
    // Between a number and the line that ends the header.
    static constexpr int padding = 8;

    explicit RowNumberHeader(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// Draws the line that ends the row numbers, at the right edge of rect.
void drawRowNumberEdge(QPainter& painter, const QRect& rect, const QPalette& palette);

} // namespace lumetra::app
