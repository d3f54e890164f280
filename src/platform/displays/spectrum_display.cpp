/*
 * Draws a spectrum as bars that fall back after peaks. Each feed updates the bar levels, redraws
 * only the rows the old or new bars can touch, and repaints those rows or the whole plot. An idle
 * watch calls markInactive when feeds stop, which greys the bars and drops the tone mark. When
 * tone marking is on, a tone finder follows the strongest tone in the same feeds, and paintMarks
 * draws its line and label over the plot.
 */
#include "platform/displays/spectrum_display.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/analysis/limits.h"
#include "platform/analysis/spectrum_bars.h"
#include "platform/analysis/strongest_tone.h"
#include "platform/displays/display_frame.h"
#include "platform/displays/idle_watch.h"
#include "platform/displays/readout_scale.h"
#include "platform/displays/trace_render.h"

namespace {

constexpr int kIdleMs = 500;
// Bars above this fraction of the height take the second bar colour.
constexpr float kPoint2 = 0.75f;

}  // namespace

struct SpectrumDisplay::Impl {
    explicit Impl(const DisplayState& settings) : state(settings) {}

    const DisplayState& state;
    int gainDb = 3;
    int decay = 8;
    int verticalScale = 20;
    // True from the first feed until markInactive or cleared; it picks the bar colour in
    // redrawFrom.
    bool active = false;
    analysis::SpectrumBars bars;
    QSize widgetSize;
    QRect plot;
    QImage image;
    QImage chrome;
    // The highest row the bars drawn last reach: above it, only background and grid.
    int barsTop = 0;
    std::unique_ptr<IdleWatch> idle;
    bool toneMarked = false;
    analysis::ToneFinder toneFinder;
    std::optional<analysis::Tone> tone;
    // Seconds of signal since the marked tone was last heard.
    double sinceTone = 0.0;

    // Returns whether the mark changed.
    bool followTone(std::span<const float> samples, int rate) {
        if (!toneMarked) return false;
        const std::optional<analysis::Tone> before = tone;
        // Counts seconds of signal rather than wall time. At 48000 Hz a feed of 4800 samples adds
        // 0.1 s.
        sinceTone += static_cast<double>(samples.size()) / std::max(1, rate);
        if (toneFinder.feed(samples, rate) && toneFinder.last()) {
            tone = toneFinder.last();
            sinceTone = 0.0;
        }
        if (sinceTone > kToneHoldSeconds) tone.reset();
        // With tone set and before empty, the first test is already true, so before->hz is read
        // only when both hold a value.
        return tone.has_value() != before.has_value() || (tone && tone->hz != before->hz);
    }

    void forgetTone() {
        toneFinder.reset();
        tone.reset();
        sinceTone = 0.0;
    }

    // Where a frequency stands across the plot: bar b shows bin b + 1 and is centred at
    // (b + 0.5) * w / count.
    int xOf(double hz) const {
        const double bin = hz * bars.fftLength() / std::max(1, state.rate());
        const auto count = static_cast<double>(std::max<std::size_t>(1, bars.levels().size()));
        // Example: fftLength 256 at 48000 Hz puts 1500 Hz at bin 8, which is bar 7. With a
        // 600-pixel plot and 128 bars: 7.5 × 600 / 128 ≈ 35, right of plot.left().
        return plot.left() + static_cast<int>(std::lround((bin - 0.5) * plot.width() / count));
    }

    void syncSize(QSize size) {
        // The null-image test makes the first call build the images even when the size matches.
        if (size == widgetSize && !image.isNull()) return;
        widgetSize = size;
        plot = display_frame::innerRect(size);
        // Keeps the plot at least 1 × 1 so that the image and the division in xOf stay valid for a
        // tiny widget.
        plot.setWidth(std::max(1, plot.width()));
        plot.setHeight(std::max(1, plot.height()));
        image = QImage(plot.size(), QImage::Format_RGB32);
        chrome = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        QPainter p(&chrome);
        display_frame::drawBevel(p, size);
        redraw();
    }

    // Redraws rows [first, height): background, grid and the bars, which must not reach
    // above `first`. Returns the rows redrawn.
    QRect redrawFrom(int first) {
        const int h = image.height();
        const int w = image.width();
        first = std::clamp(first, 0, h);
        const QRgb bg = display_frame::background().rgb();
        // One faint line per division of the vertical scale.
        const QRgb grid = display_frame::gridLine().rgb();
        constexpr int divisions = analysis::SpectrumBars::kDivisions;
        // Lines found once: scanLine() checks for sharing at every call.
        auto* pixels = reinterpret_cast<QRgb*>(image.bits());
        const qsizetype stride = image.bytesPerLine() / 4;
        // Rows above first are left as they are. This is only right when they hold nothing but
        // background and grid.
        for (int y = first; y < h; ++y) std::fill_n(pixels + y * stride, w, bg);
        for (int i = 1; i < divisions; ++i) {
            const int y = i * (h - 1) / divisions;
            if (y < first) continue;
            QRgb* line = pixels + y * stride;
            for (int x = 0; x < w; x += 2) line[x] = grid;
        }
        const QRgb bar = active ? qRgb(255, 255, 255) : display_frame::inactive().rgb();
        trace_render::bars(image, bars.levels(), state.barGaps, bar, bar, kPoint2);
        // Given in widget coordinates, offset by the plot's top-left, so it can be passed straight
        // to update().
        return QRect(plot.left(), plot.top() + first, plot.width(), h - first);
    }
    void redraw() {
        barsTop = trace_render::barsTop(bars.levels(), image.height());
        redrawFrom(0);
    }
    // After new levels: rows above both the old bars and the new ones stay as they are.
    QRect redrawBars() {
        const int top = trace_render::barsTop(bars.levels(), image.height());
        // Redraws from the higher of the two tops. Old bars at row 20 and new ones at 30 give 20,
        // so the taller old bars are erased; the reverse also gives 20.
        const int first = std::min(barsTop, top);
        barsTop = top;
        return redrawFrom(first);
    }

    void paint(QPainter& p, const QRect& area) const {
        display_frame::drawAround(p, chrome, area, plot);
        // Only the part of the request inside the plot comes from the image, translated to image
        // coordinates.
        const QRect plotArea = area.intersected(plot);
        if (!plotArea.isEmpty())
            p.drawImage(plotArea.topLeft(), image, plotArea.translated(-plot.topLeft()));
    }
};

SpectrumDisplay::SpectrumDisplay(QWidget* parent)
    : AnalysisDisplay(256, parent), d_(std::make_unique<Impl>(state())) {
    // markInactive is the watch's callback, so the display greys out on its own once feeds stop.
    d_->idle = std::make_unique<IdleWatch>(kIdleMs, [this] { markInactive(); });
    d_->bars.setFftLength(fftLength());
    d_->bars.setGainDb(d_->gainDb);
    d_->bars.setDecay(d_->decay);
    d_->bars.setVerticalScale(d_->verticalScale);
    d_->syncSize(size());
}

SpectrumDisplay::~SpectrumDisplay() = default;

QSize SpectrumDisplay::sizeHint() const {
    return QSize(617, 57);
}

void SpectrumDisplay::fftLengthWritten(int previous) {
    if (fftLength() == previous) return;
    d_->bars.setFftLength(fftLength());
    // A new length changes the number of bars, so the whole plot is redrawn.
    d_->redraw();
    update();
}

void SpectrumDisplay::optionChanged(DisplayOption option) {
    if (option != DisplayOption::BarGaps) return;
    d_->redraw();
    update();
}

void SpectrumDisplay::setGain(int dB) {
    d_->gainDb = std::clamp(dB, -60, 60);
    // The new gain shows only from the next feed; nothing is redrawn here.
    d_->bars.setGainDb(d_->gainDb);
}
int SpectrumDisplay::gain() const {
    return d_->gainDb;
}

void SpectrumDisplay::setDecay(int decay) {
    d_->decay = std::clamp(decay, 0, 1000);
    d_->bars.setDecay(d_->decay);
}
int SpectrumDisplay::decay() const {
    return d_->decay;
}

void SpectrumDisplay::setVerticalScale(int dBPerDivision) {
    d_->verticalScale = std::clamp(dBPerDivision, 1, 60);
    d_->bars.setVerticalScale(d_->verticalScale);
}
int SpectrumDisplay::verticalScale() const {
    return d_->verticalScale;
}

std::span<const float> SpectrumDisplay::barLevels() const {
    return d_->bars.levels();
}

bool SpectrumDisplay::isActive() const {
    return d_->active;
}

void SpectrumDisplay::markInactive() {
    // Held bars keep the colour they were held in.
    if (isHeld()) return;
    d_->idle->stop();
    // Repaints the plot so that a mark still drawn there is removed.
    if (d_->tone) update(d_->plot);
    d_->forgetTone();
    // Already inactive: the bars are already in the inactive colour.
    if (!d_->active) return;
    d_->active = false;
    d_->redraw();
    update();
}

void SpectrumDisplay::consume(std::span<const float> samples) {
    d_->active = true;
    d_->idle->fed();
    d_->bars.process(samples, state().rate());
    const QRect changed = d_->redrawBars();
    // A mark that moved or went is drawn again where it was as well as where it is.
    update(d_->followTone(samples, state().rate()) ? d_->plot : changed);
}

void SpectrumDisplay::setToneMarked(bool on) {
    if (on == d_->toneMarked) return;
    d_->toneMarked = on;
    // Starts the finder fresh, so turning marking on never shows a tone heard before.
    d_->forgetTone();
    update(d_->plot);
}
bool SpectrumDisplay::toneMarked() const {
    return d_->toneMarked;
}
std::optional<double> SpectrumDisplay::markedTone() const {
    if (!d_->tone) return std::nullopt;
    return d_->tone->hz;
}

std::optional<Readout> SpectrumDisplay::readoutAt(QPoint point) const {
    const auto levels = d_->bars.levels();
    if (levels.empty()) return std::nullopt;
    const int count = static_cast<int>(levels.size());
    const int bar = readout_scale::spectrumBar(d_->plot, count, point.x());
    const double hz = readout_scale::spectrumBarHz(bar, d_->bars.fftLength(), state().rate());
    const float level = levels[static_cast<std::size_t>(bar)];
    Readout r;
    // Bar centre: (2b + 1) × w / (2 × count). Bar 7 of 128 across 600 pixels gives 15 × 600 / 256
    // = 35.
    r.lineX = d_->plot.left() + (2 * bar + 1) * d_->plot.width() / (2 * count);
    r.text << readout_scale::frequencyText(hz);
    // A level of zero has no decibel value, so it is labelled as silent.
    if (level > 0.0f) {
        const double dB = readout_scale::spectrumLevelDb(level, d_->verticalScale, d_->gainDb);
        r.text.back() += QStringLiteral("  %1 dB").arg(std::lround(dB));
    } else {
        r.text.back() += QStringLiteral("  silent");
    }
    return r;
}

void SpectrumDisplay::paintMarks(QPainter& painter) const {
    if (!d_->tone) return;
    const int x = d_->xOf(d_->tone->hz);
    painter.setPen(QPen(QColor(120, 220, 255), 1, Qt::DashLine));
    painter.drawLine(x, d_->plot.top(), x, d_->plot.bottom());
    QStringList text{readout_scale::frequencyText(d_->tone->hz)};
    const QString note = readout_scale::noteText(d_->tone->hz);
    if (!note.isEmpty()) text.back() += QStringLiteral("  ") + note;
    const QSize s = labelSize(text);
    // Beside the line at the top of the plot, on whichever side has room.
    int left = x + 3;
    if (left + s.width() > d_->plot.right()) left = x - 3 - s.width();
    // The upper bound is kept at or above plot.left(), so a label wider than the plot still gives
    // clamp a valid range; it is then pinned to the left edge.
    left =
        std::clamp(left, d_->plot.left(), std::max(d_->plot.left(), d_->plot.right() - s.width()));
    paintLabel(painter, QRect(QPoint(left, d_->plot.top()), s), text);
}

void SpectrumDisplay::released() {
    // An active display calls fed() on the idle watch as a feed would, and the tone found so far
    // is dropped.
    if (d_->active) d_->idle->fed();
    d_->forgetTone();
}

void SpectrumDisplay::cleared() {
    d_->idle->stop();
    d_->active = false;
    d_->bars.reset();
    d_->forgetTone();
    // Redrawn at once so that the image shows empty bars; no repaint is asked for here.
    d_->redraw();
}

void SpectrumDisplay::syncSize(QSize size) const {
    d_->syncSize(size);
}
QImage SpectrumDisplay::currentPlot() const {
    // A deep copy, so later drawing into the image does not change what the caller holds.
    return d_->image.copy();
}
QRect SpectrumDisplay::plotArea() const {
    return d_->plot;
}

void SpectrumDisplay::paintArea(QPainter& painter, const QRect& area) const {
    d_->paint(painter, area);
}
