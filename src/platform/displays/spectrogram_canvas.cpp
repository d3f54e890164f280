#include "platform/displays/spectrogram_canvas.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/displays/axis_ticks.h"
#include "platform/displays/display_frame.h"

namespace {

constexpr int kAxisWidth = 50;   // frequency labels left of the plot
constexpr int kAxisHeight = 14;  // time labels below it

QFont axisFont() {
    QFont f;
    f.setPixelSize(9);
    return f;
}

}  // namespace

void SpectrogramCanvas::setWidgetSize(QSize size) {
    if (size == widgetSize_ && !store_.isNull()) return;
    widgetSize_ = size;
    layout();
}

void SpectrogramCanvas::setAxes(const Axes& axes) {
    const bool relayout = axes.drawScale != axes_.drawScale || axes.scroll != axes_.scroll;
    axes_ = axes;
    if (relayout || store_.isNull()) {
        layout();
    } else {
        renderChrome();
    }
}

void SpectrogramCanvas::layout() {
    QRect plot = display_frame::innerRect(widgetSize_);
    if (axes_.drawScale) plot.adjust(kAxisWidth, 0, 0, -kAxisHeight);
    plot.setWidth(std::max(1, plot.width()));
    plot.setHeight(std::max(1, plot.height()));
    plotRect_ = plot;
    const int w = plot.width();
    const int h = plot.height();
    store_ = QImage(w, h, QImage::Format_RGB32);
    // Row 0 (the lowest frequency) is the bottom line; a row up is a line back.
    bottomLine_ = reinterpret_cast<std::uint32_t*>(store_.scanLine(h - 1));
    lineStep_ = -static_cast<std::ptrdiff_t>(store_.bytesPerLine() / 4);
    previous_.assign(static_cast<std::size_t>(h), 0);
    clear();
    renderChrome();
}

void SpectrogramCanvas::clear() {
    store_.fill(display_frame::background());
    std::fill(previous_.begin(), previous_.end(), 0);
    previousKnown_ = true;
    cursor_ = 0;
    dirty_ = plotRect_;
}

analysis::ColumnPixels SpectrogramCanvas::nextColumn() {
    return {bottomLine_ + cursor_, lineStep_};
}

void SpectrogramCanvas::writeColumn(const std::uint8_t* levels, const analysis::Palette& palette,
                                    bool embossed) {
    const int h = plotRect_.height();
    const analysis::ColumnPixels column = nextColumn();
    std::uint32_t* px = column.bottom;
    const std::uint32_t* colours = palette.data();
    if (!embossed) {
        for (int r = 0; r < h; ++r, px += column.step) *px = colours[levels[r]];
    } else {
        const std::uint8_t* previous = previous_.data();
        for (int r = 0; r < h; ++r, px += column.step) {
            const std::uint8_t level = levels[r];
            const std::uint32_t colour = colours[level];
            // Light from the upper left: brighten where this cell is louder than the one
            // diagonally before it, darken where it is quieter.
            const int before = previous[std::min(r + 1, h - 1)];
            const int factor = std::clamp(256 + 3 * (static_cast<int>(level) - before), 48, 640);
            const auto shade = [factor](std::uint32_t c, int shift) {
                const int v = static_cast<int>((c >> shift) & 0xffu) * factor / 256;
                return static_cast<std::uint32_t>(std::min(v, 255)) << shift;
            };
            *px = 0xff000000u | shade(colour, 16) | shade(colour, 8) | shade(colour, 0);
        }
    }
    std::copy(levels, levels + h, previous_.begin());
    previousKnown_ = true;
    advance();
}

void SpectrogramCanvas::columnWritten() {
    previousKnown_ = false;
    advance();
}

void SpectrogramCanvas::advance() {
    const int x = cursor_;
    const int h = plotRect_.height();
    cursor_ = (cursor_ + 1) % plotRect_.width();
    if (axes_.scroll) {
        // Everything on screen moves one column left and the new one shows at the right.
        ++shifted_;
    } else {
        // The new column and the cursor drawn just after it.
        const QRect strip(plotRect_.left() + x, plotRect_.top(), 2, h);
        dirty_ = dirty_.isNull() ? strip : dirty_.united(strip);
    }
}

SpectrogramCanvas::Change SpectrogramCanvas::takeChange() {
    Change c{dirty_.intersected(plotRect_), shifted_};
    dirty_ = QRect();
    shifted_ = 0;
    // A shift as wide as the plot moves nothing worth keeping, and a scroll plus a repaint
    // of what scrolled would draw the same pixels twice: both repaint the plot instead.
    if (c.shifted >= plotRect_.width() || (c.shifted > 0 && !c.repaint.isEmpty())) {
        c.repaint = plotRect_;
        c.shifted = 0;
    }
    return c;
}

QImage SpectrogramCanvas::visiblePlot() const {
    if (!axes_.scroll || cursor_ == 0) return store_.copy();
    // Oldest first: the columns from the cursor to the right edge, then those before it.
    const int w = plotRect_.width();
    const int older = w - cursor_;
    QImage plot(store_.size(), store_.format());
    for (int y = 0; y < store_.height(); ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(store_.constScanLine(y));
        auto* dst = reinterpret_cast<std::uint32_t*>(plot.scanLine(y));
        std::copy(src + cursor_, src + w, dst);
        std::copy(src, src + cursor_, dst + older);
    }
    return plot;
}

void SpectrogramCanvas::paint(QPainter& painter, const QRect& area) const {
    display_frame::drawAround(painter, chrome_, area, plotRect_);
    const QRect plotArea = area.intersected(plotRect_);
    if (plotArea.isEmpty()) return;
    const QPoint origin = plotRect_.topLeft();
    if (axes_.scroll) {
        // Widget columns [left, left + older) show store columns [cursor, width), the rest
        // show [0, cursor).
        const int older = plotRect_.width() - cursor_;
        const QRect olderPart(origin, QSize(older, plotRect_.height()));
        const QRect newerPart(origin + QPoint(older, 0), QSize(cursor_, plotRect_.height()));
        const QRect a = plotArea.intersected(olderPart);
        if (!a.isEmpty())
            painter.drawImage(a.topLeft(), store_, a.translated(cursor_ - origin.x(), -origin.y()));
        const QRect b = plotArea.intersected(newerPart);
        if (!b.isEmpty())
            painter.drawImage(b.topLeft(), store_, b.translated(-origin.x() - older, -origin.y()));
        return;
    }
    painter.drawImage(plotArea.topLeft(), store_, plotArea.translated(-origin));
    const int x = plotRect_.left() + cursor_;
    painter.setPen(QColor(255, 255, 255, 170));
    painter.drawLine(x, plotRect_.top(), x, plotRect_.bottom());
}

void SpectrogramCanvas::renderChrome() {
    chrome_ = QImage(widgetSize_.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&chrome_);
    display_frame::drawBevel(p, widgetSize_);
    if (!axes_.drawScale) return;
    p.setFont(axisFont());
    const QFontMetrics fm(p.font());
    const QColor text = display_frame::axisText();
    const QRect plot = plotRect_;
    const int h = plot.height();

    // Frequency axis: row r covers [r, r+1) * nyquist / h from the bottom.
    const double nyquist = std::max(1, axes_.rate) / 2.0;
    const double pxPerHz = h / nyquist;
    const double fStep = axis_ticks::niceStep(pxPerHz, fm.height() + 6);
    for (int i = 0;; ++i) {
        const double f = i * fStep;
        if (f > nyquist + 1e-6) break;
        const int y = plot.bottom() - static_cast<int>(std::lround(f * pxPerHz));
        if (y < plot.top()) break;
        p.setPen(text);
        p.drawLine(plot.left() - 4, y, plot.left() - 1, y);
        const QRect label(plot.left() - kAxisWidth, y - fm.height() / 2, kAxisWidth - 6,
                          fm.height());
        QRect clipped = label;
        if (clipped.top() < plot.top() - 2) clipped.moveTop(plot.top() - 2);
        if (clipped.bottom() > plot.bottom() + 3) clipped.moveBottom(plot.bottom() + 3);
        p.drawText(clipped, Qt::AlignRight | Qt::AlignVCenter, axis_ticks::frequencyLabel(f));
    }

    // Time axis: newest at the right edge when scrolling, seconds since the left edge when
    // sweeping.
    if (!(axes_.columnSeconds > 0.0)) return;
    const double pxPerSecond = 1.0 / axes_.columnSeconds;
    const double tStep = axis_ticks::niceStep(pxPerSecond, 56);
    const int labelTop = plot.bottom() + 4;
    for (int i = 0;; ++i) {
        const double t = i * tStep;
        const int offset = static_cast<int>(std::lround(t * pxPerSecond));
        if (offset >= plot.width()) break;
        const int x = axes_.scroll ? plot.right() - offset : plot.left() + offset;
        p.setPen(text);
        p.drawLine(x, plot.bottom() + 1, x, plot.bottom() + 3);
        const QString s = axis_ticks::timeLabel(axes_.scroll ? -t : t);
        const int tw = fm.horizontalAdvance(s);
        int left = x - tw / 2;
        left = std::clamp(left, plot.left() - 4, plot.right() - tw);
        p.drawText(QRect(left, labelTop, tw + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, s);
    }
}
