#pragma once

#include "LumetraCore/model/Distribution.h"

#include <QImage>
#include <QWidget>
#include <optional>

namespace lumetra::app {

// The selected variable's chart in the detail block: its histogram or its bars of categories,
// its missing codes apart in their muted colours, painted from the same layout as the
// codebook's. The bar under the pointer, or the one chosen with Left and Right, is told in the
// line above the chart; a click on a category (or Enter on it) asks to filter the rows to it.
class DistributionChart : public QWidget {
    Q_OBJECT
public:
    explicit DistributionChart(QWidget* parent = nullptr);

    // nullopt while it is computed. The variable's name and label say what a copy shows.
    void display(const std::optional<Distribution>& distribution, const QString& variableName,
                 const QString& variableLabel = {});

    // The chart as an image at this scale (2 for a crisp copy) and as an SVG document.
    QImage image(qreal scale) const;
    QString svg() const;
    // Puts both on the clipboard; false when there is no chart to copy.
    bool copyToClipboard() const;

    // The bar told in the line above the chart, for tests: its index and its text.
    std::optional<std::size_t> currentBar() const { return current; }
    QString currentText() const;
    bool hasChart() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Below this width the chart is not drawn.
    static constexpr int minimumReadableWidth = 160;
    bool roomToDraw() const;

signals:
    // A category's bar was clicked or entered: its value is to be the rows' filter.
    void barActivated(std::size_t index, const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // marking: the bar pointed at or chosen is drawn darker (never in a copy).
    void paintChart(QPainter& painter, const QRect& area, bool focused, bool marking) const;
    // "income · Monthly income — Bins of 200 (Freedman–Diaconis) · weighted", above a copy.
    QString copyCaption() const;
    QSize copySize() const;
    QRect chartArea() const;
    std::optional<std::size_t> barAt(const QPoint& position) const;
    void choose(std::optional<std::size_t> bar);

    std::optional<Distribution> shown;
    QString name;
    QString label;
    std::optional<std::size_t> current;
    std::optional<std::size_t> hovered;
};

} // namespace lumetra::app
