#include "platform/displays/analysis_display.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "platform/displays/readout_scale.h"

namespace {

QFont makeOverlayFont() {
    QFont f;
    f.setPixelSize(9);
    return f;
}

constexpr int kLabelPadding = 2;
// A paint of this many rectangles or fewer draws each on its own, more its bounding one.
constexpr int kMaxPaintRects = 8;
// A display fed this recently is being fed, about every 16 ms; a read-out waiting for the next
// feed is drawn by itself after kReadoutFlushMs at the latest.
constexpr int kFedRecentlyMs = 40;
constexpr int kReadoutFlushMs = 20;

}  // namespace

bool& DisplayState::flag(DisplayOption option) {
    switch (option) {
        case DisplayOption::Accelerate:
            return accelerate;
        case DisplayOption::DrawScale:
            return drawScale;
        case DisplayOption::Scroll:
            return scroll;
        case DisplayOption::Embossed:
            return embossed;
        case DisplayOption::LogAmplitude:
            return logAmplitude;
        case DisplayOption::BarGaps:
            return barGaps;
        case DisplayOption::Rolling:
            return rolling;
    }
    return accelerate;
}

bool DisplayState::flag(DisplayOption option) const {
    return const_cast<DisplayState*>(this)->flag(option);
}

AnalysisDisplay::AnalysisDisplay(int fftLength, QWidget* parent)
    : QWidget(parent), overlayFont_(makeOverlayFont()), overlayMetrics_(overlayFont_) {
    state_.fftLength = analysis::clampFftLength(fftLength);
    // Every kind paints its whole rectangle from its own images.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The read-out follows the pointer without a button held.
    setMouseTracking(true);
    readoutFlush_.setSingleShot(true);
    readoutFlush_.setInterval(kReadoutFlushMs);
    connect(&readoutFlush_, &QTimer::timeout, this, &AnalysisDisplay::flushReadout);
}

AnalysisDisplay::~AnalysisDisplay() = default;

void AnalysisDisplay::setSampleRate(int rate) {
    if (rate <= 0 || rate == state_.sampleRate) return;
    state_.sampleRate = rate;
    rateChanged();
}

void AnalysisDisplay::setFftLength(int length) {
    const int previous = state_.fftLength;
    state_.fftLength = analysis::clampFftLength(length);
    fftLengthWritten(previous);
}

void AnalysisDisplay::setOption(DisplayOption option, bool on) {
    bool& flag = state_.flag(option);
    if (flag == on) return;
    flag = on;
    optionChanged(option);
}

void AnalysisDisplay::feed(std::span<const float> samples, int rate) {
    if (samples.empty() || held_) return;
    syncSize(size());
    if (rate > 0 && rate != state_.fedRate) {
        state_.fedRate = rate;
        rateChanged();
    }
    consume(samples);
    lastFeed_.start();
    flushReadout();
}

void AnalysisDisplay::flushReadout() {
    readoutFlush_.stop();
    if (!readoutMoved_) return;
    readoutMoved_ = false;
    const QRegion changed = pendingReadout_.united(readoutRegion());
    pendingReadout_ = QRegion();
    if (!changed.isEmpty()) update(changed);
}

QImage AnalysisDisplay::plotImage() const {
    syncSize(size());
    return currentPlot();
}

QRect AnalysisDisplay::plotRect() const {
    syncSize(size());
    return plotArea();
}

QImage AnalysisDisplay::snapshot() const {
    syncSize(size());
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&image);
    paintArea(p, image.rect());
    paintOverlay(p);
    return image;
}

void AnalysisDisplay::paintEvent(QPaintEvent* event) {
    syncSize(size());
    QPainter p(this);
    // A moving read-out asks for its old and new lines and labels only: thin strips whose
    // bounding rectangle would be the whole plot.
    const QRegion& region = event->region();
    if (region.rectCount() <= kMaxPaintRects) {
        // Each part clipped to itself: a kind may draw past its area (the sweep's line
        // crosses the plot), and a translucent stroke drawn twice would be drawn darker.
        for (const QRect& area : region) {
            p.save();
            p.setClipRect(area, Qt::IntersectClip);
            paintArea(p, area);
            p.restore();
        }
    } else {
        paintArea(p, event->rect());
    }
    paintOverlay(p);
}

void AnalysisDisplay::pointAt(std::optional<QPoint> position) {
    if (position == pointer_) return;
    if (lastFeed_.isValid() && lastFeed_.elapsed() < kFedRecentlyMs) {
        // Being fed: the moves until the next feed cost nothing; the feed draws again what the
        // read-out covered before the first of them and what it covers after the last.
        if (!readoutMoved_) {
            pendingReadout_ = readoutRegion();
            readoutMoved_ = true;
            readoutFlush_.start();
        }
        pointer_ = position;
        return;
    }
    const QRegion before = readoutRegion();
    pointer_ = position;
    // Only what the read-out covered and covers now is drawn again; nothing while the pointer
    // stays off the plot.
    const QRegion changed = before.united(readoutRegion());
    if (!changed.isEmpty()) update(changed);
}

QRegion AnalysisDisplay::readoutRegion() const {
    const auto r = currentReadout();
    if (!r) return {};
    const QRect plot = plotArea();
    QRegion region;
    // A line is drawn with a one-pixel pen; antialiasing never touches more than its neighbours.
    if (r->lineX) region += QRect(*r->lineX - 1, plot.top(), 3, plot.height());
    if (r->lineY) region += QRect(plot.left(), *r->lineY - 1, plot.width(), 3);
    if (!r->text.isEmpty()) region += readout_scale::labelRect(plot, *pointer_, labelSize(r->text));
    return region.intersected(plot);
}

QStringList AnalysisDisplay::readoutText() const {
    const auto r = currentReadout();
    return r ? r->text : QStringList();
}

void AnalysisDisplay::setHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    if (!held) released();
    update(plotRect());
}

void AnalysisDisplay::clear() {
    held_ = false;
    pointer_.reset();
    pendingReadout_ = QRegion();
    readoutMoved_ = false;
    readoutFlush_.stop();
    lastFeed_.invalidate();
    state_.fedRate = 0;
    syncSize(size());
    cleared();
    update();
}

bool AnalysisDisplay::overlaid() const {
    return held_ || currentReadout().has_value();
}

std::optional<Readout> AnalysisDisplay::currentReadout() const {
    if (!pointer_) return std::nullopt;
    syncSize(size());
    if (!plotArea().contains(*pointer_)) return std::nullopt;
    return readoutAt(*pointer_);
}

QSize AnalysisDisplay::labelSize(const QStringList& text) const {
    const QFontMetrics& fm = overlayMetrics_;
    int w = 0;
    for (const QString& line : text) w = std::max(w, fm.horizontalAdvance(line));
    return QSize(w + 2 * kLabelPadding,
                 static_cast<int>(text.size()) * fm.height() + 2 * kLabelPadding);
}

void AnalysisDisplay::paintLabel(QPainter& painter, const QRect& box,
                                 const QStringList& text) const {
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.fillRect(box, QColor(0, 0, 0, 190));
    painter.setFont(overlayFont_);
    painter.setPen(QColor(255, 236, 140));
    const QFontMetrics fm(painter.font());
    int y = box.top() + kLabelPadding;
    for (const QString& line : text) {
        painter.drawText(QRect(box.left() + kLabelPadding, y, box.width(), fm.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.height();
    }
    painter.restore();
}

void AnalysisDisplay::paintOverlay(QPainter& painter) const {
    const QRect plot = plotArea();
    painter.save();
    painter.setClipRect(plot, Qt::IntersectClip);
    paintMarks(painter);
    if (const auto r = currentReadout()) {
        painter.setPen(QColor(255, 236, 140, 150));
        if (r->lineX) painter.drawLine(*r->lineX, plot.top(), *r->lineX, plot.bottom());
        if (r->lineY) painter.drawLine(plot.left(), *r->lineY, plot.right(), *r->lineY);
        if (!r->text.isEmpty()) {
            const QRect box = readout_scale::labelRect(plot, *pointer_, labelSize(r->text));
            paintLabel(painter, box, r->text);
        }
    }
    if (held_) {
        const QStringList mark{QStringLiteral("held")};
        const QSize s = labelSize(mark);
        paintLabel(painter, QRect(QPoint(plot.right() - s.width() + 1, plot.top()), s), mark);
    }
    painter.restore();
}

void AnalysisDisplay::mouseMoveEvent(QMouseEvent* event) {
    pointAt(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void AnalysisDisplay::mousePressEvent(QMouseEvent* event) {
    pointAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) emit clicked();
    QWidget::mousePressEvent(event);
}

void AnalysisDisplay::leaveEvent(QEvent* event) {
    pointAt(std::nullopt);
    QWidget::leaveEvent(event);
}

void AnalysisDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncSize(size());
}
