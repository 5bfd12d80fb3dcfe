/*
 * Draws a variable's distribution with a line of text above it, and lets the mouse or the keys
 * pick a bar. display() stores the distribution; painting and hit testing each compute the layout
 * afresh from it with the same area and font measures, so they agree on where a bar is. Two
 * optional indexes hold the state: current, the bar chosen, and hovered, the bar under the
 * pointer, which takes precedence in the text and the shading. Copies go through the same painting
 * code with focus and marking turned off.
 */
#include "LumetraDirect/dictionary/DistributionChart.h"

#include "LumetraCore/chart/ChartLayout.h"
#include "LumetraCore/chart/ChartSvg.h"
#include "LumetraDirect/widgets/ChartColors.h"
#include "LumetraDirect/widgets/Typography.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace lumetra::app {

namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("Lumetra", text);
}

QColor mutedText(const QPalette& palette) {
    QColor color = palette.color(QPalette::Text);
    color.setAlphaF(0.65f);
    return color;
}

QColor gridColor(const QPalette& palette) {
    QColor color = palette.color(QPalette::Text);
    color.setAlphaF(0.14f);
    return color;
}

// The status counts only for a bar flagged missing; whatever is not user-missing then takes the
// system-missing colour.
QColor barColor(const ChartBarShape& shape, const QPalette& palette) {
    if (!shape.missing) {
        return validBarColor(palette);
    }
    return shape.status == FrequencyRow::Status::userMissing ? userMissingBarColor(palette)
                                                             : systemMissingBarColor(palette);
}

} // namespace

DistributionChart::DistributionChart(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // tell nothing.
    setMouseTracking(true);
    setAccessibleName(translated("Chart of the variable's values"));
    setFont(scaledFont(font(), captionScale));
}

QSize DistributionChart::sizeHint() const {
    return {440, 210};
}

QSize DistributionChart::minimumSizeHint() const {
    // It gives way to the figures on a narrow window (a scale factor of 2) rather than make the
    // detail block scroll sideways; too narrow to read, it is not drawn nor reached by Tab.
    return {0, 120};
}

bool DistributionChart::roomToDraw() const {
    return width() >= minimumReadableWidth;
}

void DistributionChart::resizeEvent(QResizeEvent* event) {
    // At 159 pixels the chart leaves the Tab order, at 160 it is back, matching the width test in
    // paintEvent().
    setFocusPolicy(roomToDraw() ? Qt::StrongFocus : Qt::NoFocus);
    QWidget::resizeEvent(event);
}

void DistributionChart::display(const std::optional<Distribution>& distribution,
                                const QString& variableName, const QString& variableLabel) {
    // Both indexes point into the distribution, so they survive only when an equal one arrives for
    // the same variable name. A changed label alone keeps them; nullopt, sent while counting,
    // drops them.
    const bool same = distribution && shown && *distribution == *shown && variableName == name;
    shown = distribution;
    name = variableName;
    label = variableLabel;
    if (!same) {
        current.reset();
        hovered.reset();
        // A chart that already has the focus gets no focusInEvent() for its new values, so the
        // first bar is chosen here instead.
        if (hasFocus() && hasChart()) {
            current = 0;
        }
    }
    update();
}

bool DistributionChart::hasChart() const {
    return shown && chartBarCount(*shown) > 0;
}

QString DistributionChart::currentText() const {
    // The first case that applies wins: still counting, a bar told, the distribution's own note,
    // no bars, and last the general description of the chart.
    const std::optional<std::size_t> told = hovered ? hovered : current;
    if (!shown) {
        return translated("Counting the values\u2026");
    }
    if (told && *told < chartBarCount(*shown)) {
        return QString::fromStdString(chartBarText(*shown, *told));
    }
    if (!shown->note.empty()) {
        return QString::fromStdString(shown->note);
    }
    if (!hasChart()) {
        return translated("No values in these rows");
    }
    QString text = QString::fromStdString(binningText(*shown));
    // This sentence replaces the binning text rather than adding to it.
    if (shown->otherValues > 0) {
        text = translated("The 12 most frequent texts and %1 others")
                   .arg(QLocale().toString(static_cast<qlonglong>(shown->otherValues)));
    }
    if (shown->weighted) {
        text = text.isEmpty() ? translated("Weighted counts")
                              : text + " \u00B7 " + translated("weighted");
    }
    return text;
}

QRect DistributionChart::chartArea() const {
    // With a font 14 pixels high the caption takes 20, so a widget of 440 by 210 leaves 440 by 190
    // for the chart. paintEvent() and barAt() both start from this area.
    const int caption = fontMetrics().height() + 6;
    return rect().adjusted(0, caption, 0, 0);
}

void DistributionChart::paintChart(QPainter& painter, const QRect& area, bool focused,
                                   bool marking) const {
    if (!hasChart()) {
        return;
    }
    const QFontMetricsF metrics(font());
    // The layout counts from its own top left corner; the translation below moves it into the
    // area, and barAt() subtracts the same corner from the pointer's position.
    const ChartLayout layout = layoutChart(*shown, area.width(), area.height(),
                                           {metrics.averageCharWidth(), metrics.height()});
    const QPalette& colors = palette();
    painter.save();
    painter.translate(area.topLeft());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(gridColor(colors), 1));
    for (const double y : layout.gridLines) {
        painter.drawLine(QPointF(layout.plot.x, y), QPointF(layout.plot.x + layout.plot.width, y));
    }
    // SIZE_MAX, no bar's index, when none is marked.
    const std::size_t marked = !marking ? SIZE_MAX : hovered.value_or(current.value_or(SIZE_MAX));
    for (const ChartBarShape& shape : layout.bars) {
        QColor fill = barColor(shape, colors);
        if (marked == shape.index) {
            // The marked bar moves away from the background: lighter on a dark base, darker on a
            // light one.
            fill = colors.color(QPalette::Base).lightness() < 128 ? fill.lighter(125)
                                                                  : fill.darker(125);
        }
        const QRectF box(shape.box.x, shape.box.y, shape.box.width, shape.box.height);
        painter.fillRect(box, fill);
        // An empty current equals no index, so no outline is drawn then. The outline follows the
        // chosen bar even while another one is hovered.
        if (focused && current == shape.index) {
            painter.setPen(QPen(colors.color(QPalette::Highlight), 2));
            // The pen is 2 wide and centred on its line, so an inset of 1 keeps the outline inside
            // the slot: a slot from 10 to 40 gets lines at 11 and 39.
            const QRectF slot(shape.slot.x + 1, shape.slot.y + 1, shape.slot.width - 2,
                              shape.slot.height - 2);
            painter.drawRect(slot);
        }
    }
    if (layout.separatorShown) {
        QPen dashed(mutedText(colors), 1, Qt::DashLine);
        painter.setPen(dashed);
        painter.drawLine(QPointF(layout.separatorX, layout.plot.y),
                         QPointF(layout.separatorX, layout.plot.y + layout.plot.height));
    }
    painter.setPen(mutedText(colors));
    for (const ChartLabel& label : layout.labels) {
        const QString text = QString::fromStdString(label.text);
        const double width = metrics.horizontalAdvance(text);
        double x = label.x;
        if (label.anchor == ChartLabel::Anchor::middle) {
            x -= width / 2;
        } else if (label.anchor == ChartLabel::Anchor::end) {
            x -= width;
        }
        // A label 30 wide in an area of 200 starts at 170 at the latest. The inner max keeps the
        // upper bound from going below 0, which std::clamp requires; a label wider than the area
        // starts at 0.
        x = std::clamp(x, 0.0, std::max(0.0, area.width() - width));
        painter.drawText(QPointF(x, label.y), text);
    }
    painter.restore();
}

void DistributionChart::paintEvent(QPaintEvent*) {
    if (!roomToDraw()) {
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    // Elided to the width, since a long value text could run past the right edge.
    const QString caption = fontMetrics().elidedText(currentText(), Qt::ElideRight, width());
    painter.drawText(QRect(0, 0, width(), fontMetrics().height() + 2),
                     Qt::AlignLeft | Qt::AlignVCenter, caption);
    paintChart(painter, chartArea(), hasFocus(), true);
}

std::optional<std::size_t> DistributionChart::barAt(const QPoint& position) const {
    if (!hasChart()) {
        return std::nullopt;
    }
    const QRect area = chartArea();
    const QFontMetricsF metrics(font());
    const ChartLayout layout = layoutChart(*shown, area.width(), area.height(),
                                           {metrics.averageCharWidth(), metrics.height()});
    const QPointF local = position - area.topLeft();
    for (const ChartBarShape& shape : layout.bars) {
        // The slot is tested rather than the drawn box, so a very short bar can still be pointed
        // at.
        if (shape.slot.contains(local.x(), local.y())) {
            return shape.index;
        }
    }
    return std::nullopt;
}

void DistributionChart::choose(std::optional<std::size_t> bar) {
    current = bar;
    // Dropping the hover lets the text and shading show the bar just chosen, even while the
    // pointer rests on another; the next move of the mouse takes over again.
    hovered.reset();
    update();
}

void DistributionChart::mouseMoveEvent(QMouseEvent* event) {
    const auto bar = barAt(event->position().toPoint());
    // Repaints only when the pointer crosses to another bar, not at every pixel.
    if (bar != hovered) {
        hovered = bar;
        update();
    }
}

void DistributionChart::leaveEvent(QEvent*) {
    hovered.reset();
    update();
}

void DistributionChart::mousePressEvent(QMouseEvent* event) {
    const auto bar = barAt(event->position().toPoint());
    if (!bar || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The bar is made current before the signal, so a receiver that asks for currentBar() gets the
    // one clicked.
    choose(bar);
    emit barActivated(*bar, event->globalPosition().toPoint());
}

void DistributionChart::keyPressEvent(QKeyEvent* event) {
    if (!hasChart()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // hasChart() guarantees at least one bar, so count - 1 below cannot wrap around.
    const std::size_t count = chartBarCount(*shown);
    const std::size_t at = current.value_or(0);
    switch (event->key()) {
    case Qt::Key_Left:
        choose(at == 0 ? 0 : at - 1);
        return;
    case Qt::Key_Right:
        // With nothing chosen, Right starts at the first bar instead of skipping to the second. At
        // the last bar it stays: with 5 bars, index 4 remains 4.
        choose(current ? std::min(at + 1, count - 1) : 0);
        return;
    case Qt::Key_Home:
        choose(0);
        return;
    case Qt::Key_End:
        choose(count - 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Menu:
        if (current) {
            const QRect area = chartArea();
            // A key press has no pointer position, so the middle of the chart is given as the
            // place.
            emit barActivated(*current, mapToGlobal(area.center()));
        }
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void DistributionChart::focusInEvent(QFocusEvent* event) {
    // A bar chosen earlier is kept when the focus comes back; only a chart without one starts at
    // the first.
    if (!current && hasChart()) {
        current = 0;
    }
    update();
    QWidget::focusInEvent(event);
}

void DistributionChart::focusOutEvent(QFocusEvent* event) {
    // The chosen bar keeps its shading and its text; only the focus outline goes.
    update();
    QWidget::focusOutEvent(event);
}

QString DistributionChart::copyCaption() const {
    // Parts that are missing take their separators with them: a variable without label, binning
    // text or weights gives just its name.
    QString caption = label.isEmpty() ? name : name + " \u00B7 " + label;
    if (!shown) {
        return caption;
    }
    QString how = QString::fromStdString(binningText(*shown));
    if (shown->weighted) {
        how += (how.isEmpty() ? "" : " \u00B7 ") + translated("weighted");
    }
    return how.isEmpty() ? caption : caption + " \u2014 " + how;
}

QSize DistributionChart::copySize() const {
    // A chart squeezed out of sight is copied at the size it would have.
    return roomToDraw() ? size() : sizeHint();
}

QImage DistributionChart::image(qreal scale) const {
    const QSize area = copySize();
    // At scale 2 an area of 440 by 210 becomes 880 by 420 pixels. The device pixel ratio, set
    // before the painter opens, lets all drawing below keep to the 440 by 210 coordinates.
    QImage picture((QSizeF(area) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(palette().color(QPalette::Base));
    QPainter painter(&picture);
    // A painter on an image does not take over the widget's font, while the layout is measured
    // with it.
    painter.setFont(font());
    const int captionHeight = fontMetrics().height() + 6;
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRect(0, 0, area.width(), captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(copyCaption(), Qt::ElideRight, area.width()));
    paintChart(painter, QRect(QPoint(0, 0), area).adjusted(0, captionHeight, 0, 0), false, false);
    return picture;
}

QString DistributionChart::svg() const {
    if (!hasChart()) {
        return {};
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
           QString::fromStdString(chartSvg(*shown, width(), height(),
                                           translated("Distribution of %1").arg(name).toStdString(),
                                           copyCaption().toStdString()));
}

bool DistributionChart::copyToClipboard() const {
    if (!hasChart()) {
        return false;
    }
    // Both forms go into one object, so the program that pastes can take the one it supports. The
    // clipboard takes ownership of it.
    auto* data = new QMimeData;
    data->setImageData(image(2));
    data->setData("image/svg+xml", svg().toUtf8());
    QApplication::clipboard()->setMimeData(data);
    return true;
}

} // namespace lumetra::app
