/*
 * Draws the input signal against time into a plot-sized RGB image, framed by a cached chrome image
 * that holds the bevel and axis labels. Samples given to consume() go into a ScopeTrace. In
 * triggered mode and in scrolling roll, each feed redraws the whole trace and fades the previous
 * one as afterglow, unless accelerate is set. In sweeping roll, only the new columns are written,
 * at a pen that wraps at the right edge. The dotted graticule is taken off the image around every
 * trace drawing and put back afterwards, and an IdleWatch greys the trace once feeds stop.
 */
#include "platform/displays/oscilloscope_display.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/analysis/limits.h"
#include "platform/analysis/scope_trace.h"
#include "platform/displays/axis_ticks.h"
#include "platform/displays/display_frame.h"
#include "platform/displays/dotted_overlay.h"
#include "platform/displays/idle_watch.h"
#include "platform/displays/readout_scale.h"
#include "platform/displays/trace_render.h"

namespace {

// Milliseconds without a feed before markInactive() runs.
constexpr int kIdleMs = 500;
// Margins kept left of and below the plot for the level and time labels when the scale is drawn.
constexpr int kAxisWidth = 20;
constexpr int kAxisHeight = 12;
// Number of time divisions; the time labels sit on every second one.
constexpr int kDivisions = 8;

// The graticule: eight time divisions, quarters of full scale, dotted over the trace.
QPen graticulePen() {
    // The alpha of 110 keeps the dots faint against the trace they lie over.
    return QPen(QColor(120, 130, 140, 110), 1, Qt::DotLine);
}

QFont axisFont() {
    QFont f;
    f.setPixelSize(9);
    return f;
}

}  // namespace

// All drawing state. `state` is a reference to the owning display's settings, so each method reads
// the options in force at the moment it is called.
struct OscilloscopeDisplay::Impl {
    explicit Impl(const DisplayState& settings) : state(settings) {}

    const DisplayState& state;
    bool active = false;

    // Holds four times the longest trace, so the latest fftLength samples can always be read back.
    // fftLength must not exceed kMaxFftLength, because `window` is sliced to that length.
    analysis::ScopeTrace trace{4 * analysis::kMaxFftLength};
    std::vector<float> window = std::vector<float>(analysis::kMaxFftLength, 0.0f);
    // One minimum and one maximum per plot column, resized by layout() to the plot width.
    std::vector<float> mins;
    std::vector<float> maxs;
    QSize widgetSize;
    QRect plot;
    QImage image;
    // Which rows of the image the afterglow still changes.
    trace_render::Afterglow afterglow;
    QImage chrome;
    // On the image whenever the scale is drawn; taken off while the trace is drawn.
    DottedOverlay graticule;
    std::unique_ptr<IdleWatch> idle;
    // Rolling without scroll: a pen sweeps left to right, column by column.
    int cursor = 0;
    // Samples received but not yet enough to fill a whole sweep column. The fraction is carried
    // between feeds.
    double pendingSamples = 0.0;
    // Midpoint of the last swept column, passed to the next column drawn.
    float lastMid = 0.0f;

    bool sweeping() const { return state.rolling && !state.scroll; }
    QRgb colour() const { return active ? qRgb(255, 255, 255) : display_frame::inactive().rgb(); }

    void syncSize(QSize size) {
        // The image is null only before the first layout, so the first call always lays out.
        if (size == widgetSize && !image.isNull()) return;
        widgetSize = size;
        layout();
    }

    void layout() {
        QRect r = display_frame::innerRect(widgetSize);
        // With the scale on, the plot gives up kAxisWidth on the left and kAxisHeight at the
        // bottom for labels.
        if (state.drawScale) r.adjust(kAxisWidth, 0, 0, -kAxisHeight);
        // A plot at least 1×1 keeps the image valid and keeps divisions by the width, and `% w`,
        // away from zero.
        r.setWidth(std::max(1, r.width()));
        r.setHeight(std::max(1, r.height()));
        plot = r;
        image = QImage(r.size(), QImage::Format_RGB32);
        clearImage();
        mins.assign(static_cast<std::size_t>(r.width()), 0.0f);
        maxs.assign(static_cast<std::size_t>(r.width()), 0.0f);
        // A new image starts the sweep pen again at the left edge and discards any partial column.
        cursor = 0;
        pendingSamples = 0.0;
        recordGraticule();
        renderChrome();
        redrawWhole();
    }

    void recordGraticule() {
        if (!state.drawScale) {
            graticule.clear();
            return;
        }
        const int w = plot.width();
        const int h = plot.height();
        std::vector<QLine> lines;
        for (int i = 1; i < kDivisions; ++i) {
            // Width 600 gives lines at x = 74, 149, …, 524. Integer division spreads the seven
            // inner lines over columns 0..w-1.
            const int x = i * (w - 1) / kDivisions;
            lines.emplace_back(x, 0, x, h - 1);
        }
        for (int i = 1; i < 4; ++i) {
            // Quarters of full scale: for h = 101 this gives y = 25, 50 and 75.
            const int y = i * (h - 1) / 4;
            lines.emplace_back(0, y, w - 1, y);
        }
        graticule.record(plot.size(), graticulePen(), lines);
    }

    void renderChrome() {
        // Sized to the whole widget, at least 1×1; paint() draws it only around the plot.
        chrome = QImage(widgetSize.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        QPainter p(&chrome);
        display_frame::drawBevel(p, widgetSize);
        if (!state.drawScale) return;
        p.setFont(axisFont());
        p.setPen(display_frame::axisText());
        const QFontMetrics fm(p.font());
        const struct {
            float v;
            const char* text;
        } marks[] = {{1.0f, "+1"}, {0.0f, "0"}, {-1.0f, "-1"}};
        for (const auto& m : marks) {
            const int y =
                plot.top() + static_cast<int>(std::lround((1.0f - m.v) / 2.0f *
                                                          static_cast<float>(plot.height() - 1)));
            QRect label(plot.left() - kAxisWidth, y - fm.height() / 2, kAxisWidth - 4, fm.height());
            // Keeps the +1 and -1 labels from sticking more than a few pixels above or below the
            // plot.
            label.moveTop(std::clamp(label.top(), plot.top() - 2, plot.bottom() + 3 - fm.height()));
            p.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(m.text));
        }
        // The time a trace spans, one label per division.
        const double traceSeconds =
            static_cast<double>(state.fftLength) / std::max(1, state.rate());
        for (int i = 0; i <= kDivisions; i += 2) {
            const int x = plot.left() + i * (plot.width() - 1) / kDivisions;
            const double t = traceSeconds * i / kDivisions;
            const QString s =
                axis_ticks::timeLabel(state.rolling && state.scroll ? t - traceSeconds : t);
            const int tw = fm.horizontalAdvance(s);
            // Centres the label on its tick, but shifts the end labels inward so they stay near
            // the plot.
            const int left = std::clamp(x - tw / 2, plot.left() - 4, plot.right() + 3 - tw);
            p.drawText(QRect(left, plot.bottom() + 2, tw + 1, fm.height()), Qt::AlignLeft, s);
        }
    }

    void clearImage() {
        image.fill(display_frame::background());
        // A cleared image has no afterglow left, so the fade tracking restarts at the new height.
        afterglow.reset(image.height());
    }

    // Triggered sweep and scrolling roll redraw the whole trace each frame. Returns the rows
    // that changed.
    trace_render::RowSpan redrawWhole() {
        graticule.take(image);
        const trace_render::RowSpan changed = drawWhole();
        graticule.put(image);
        return changed;
    }

    trace_render::RowSpan drawWhole() {
        // Sweeping draws its own columns in drawColumns(), so a whole redraw changes nothing.
        if (sweeping()) return {};
        const std::span<float> samples(window.data(), static_cast<std::size_t>(state.fftLength));
        if (state.rolling) {
            trace.latest(samples);
        } else {
            trace.triggered(samples);
        }
        // Reduces the trace to one min/max pair per plot column.
        analysis::columnEnvelope(samples, mins, maxs);
        // The afterglow of the previous trace is the peak effect; accelerate drops it for a
        // plain clear.
        trace_render::RowSpan changed;
        if (state.accelerate) {
            clearImage();
            // Without afterglow, the whole image was wiped, so every row counts as changed.
            changed = {0, image.height() - 1};
        } else {
            changed = afterglow.fade(image, display_frame::background().rgb());
        }
        const trace_render::RowSpan drawn = trace_render::trace(image, mins, maxs, colour());
        afterglow.drew(drawn);
        // The union of the faded and drawn rows is what consume() repaints.
        return changed.united(drawn);
    }

    // Rolling without scroll: draw the columns the new samples complete at the pen.
    void sweepColumns(std::span<const float> samples) {
        graticule.take(image);
        drawColumns(samples);
        graticule.put(image);
    }

    void drawColumns(std::span<const float> samples) {
        const int w = plot.width();
        // Width 600 and fftLength 1200 give 2 samples per column.
        const double perColumn = static_cast<double>(state.fftLength) / w;
        pendingSamples += static_cast<double>(samples.size());
        // Only the columns that fit once across the plot can still be seen.
        const int columns =
            static_cast<int>(std::min(pendingSamples / perColumn, static_cast<double>(w)));
        if (columns <= 0) return;
        // With 2 samples per column, a feed of 5 draws 2 columns and carries 1 sample over.
        pendingSamples = std::max(0.0, pendingSamples - columns * perColumn);
        const int totalSamples = std::max(1, static_cast<int>(std::lround(columns * perColumn)));
        const int take =
            std::min({totalSamples, trace.available(), static_cast<int>(window.size())});
        // At least one sample, so the slicing below always has something to read.
        const std::span<float> recent(window.data(), static_cast<std::size_t>(std::max(1, take)));
        trace.latest(recent);
        const QRgb bg = display_frame::background().rgb();
        auto* pixels = reinterpret_cast<QRgb*>(image.bits());
        // Format_RGB32 has four bytes per pixel, so the stride is counted in pixels.
        const qsizetype stride = image.bytesPerLine() / 4;
        for (int c = 0; c < columns; ++c) {
            // Splits `recent` into `columns` equal slices of at least one sample each. When there
            // are fewer samples than columns, the clamps make columns share the last sample.
            const auto first = static_cast<std::size_t>(c) * recent.size() / columns;
            const auto end = std::max(first + 1, static_cast<std::size_t>(c + 1) * recent.size() /
                                                     static_cast<std::size_t>(columns));
            const auto part = std::span<const float>(recent).subspan(
                std::min(first, recent.size() - 1),
                std::min(end, recent.size()) - std::min(first, recent.size() - 1));
            float lo = 0.0f, hi = 0.0f;
            analysis::columnEnvelope(part, std::span<float>(&lo, 1), std::span<float>(&hi, 1));
            // Clear a short gap ahead of the pen so old and new traces stay apart.
            for (int g = 0; g < 4; ++g) {
                const int gx = (cursor + g) % w;
                for (int y = 0; y < image.height(); ++y) pixels[y * stride + gx] = bg;
            }
            // At column 0 the column's own midpoint is passed instead of lastMid, so the first
            // column after a wrap is not tied to the column at the right edge.
            trace_render::envelopeColumn(image, cursor, lo, hi,
                                         cursor == 0 ? (lo + hi) / 2 : lastMid, colour());
            lastMid = (lo + hi) / 2;
            cursor = (cursor + 1) % w;
        }
    }

    void paint(QPainter& p, const QRect& area) const {
        // Draws the chrome outside the plot, then blits only the part of the image inside `area`,
        // offset by the plot's origin.
        display_frame::drawAround(p, chrome, area, plot);
        const QRect plotArea = area.intersected(plot);
        if (plotArea.isEmpty()) return;
        p.drawImage(plotArea.topLeft(), image, plotArea.translated(-plot.topLeft()));
    }
};

OscilloscopeDisplay::OscilloscopeDisplay(QWidget* parent)
    : AnalysisDisplay(512, parent), d_(std::make_unique<Impl>(state())) {
    // The watch calls markInactive() once feeds stop. A fed() call is needed to arm it again.
    d_->idle = std::make_unique<IdleWatch>(kIdleMs, [this] { markInactive(); });
    // Lays out for the starting size, so the image exists before the first paint or feed.
    d_->syncSize(size());
}

OscilloscopeDisplay::~OscilloscopeDisplay() = default;

QSize OscilloscopeDisplay::sizeHint() const {
    return QSize(617, 101);
}

void OscilloscopeDisplay::rateChanged() {
    d_->renderChrome();
    update();
}

// Every write redraws, also of the length in force: the trace is drawn again from the
// latest samples.
void OscilloscopeDisplay::fftLengthWritten(int /*previous*/) {
    d_->renderChrome();
    d_->redrawWhole();
    update();
}

// The options listed first change the plot margins or the drawing mode, so they lay out again.
// This clears the image and restarts the sweep pen.
void OscilloscopeDisplay::optionChanged(DisplayOption option) {
    switch (option) {
        case DisplayOption::DrawScale:
        case DisplayOption::Scroll:
        case DisplayOption::Rolling:
            d_->layout();
            update();
            break;
        // Accelerate is read on each redraw, and this file does not read the other three, so they
        // need no work here.
        case DisplayOption::Accelerate:
        case DisplayOption::Embossed:
        case DisplayOption::LogAmplitude:
        case DisplayOption::BarGaps:
            break;
    }
}

bool OscilloscopeDisplay::isActive() const {
    return d_->active;
}

void OscilloscopeDisplay::markInactive() {
    // A held trace keeps the colour it was held in.
    if (isHeld()) return;
    d_->idle->stop();
    // Already grey: the stop above is all that is needed.
    if (!d_->active) return;
    d_->active = false;
    // Redraw what is shown in the inactive colour, without afterglow.
    d_->graticule.take(d_->image);
    // Clearing drops the afterglow, so only the current trace reappears, now in the inactive
    // colour. When sweeping, drawWhole() draws nothing, so the plot is left blank with the pen at
    // column 0.
    d_->clearImage();
    d_->cursor = 0;
    d_->redrawWhole();
    update();
}

void OscilloscopeDisplay::consume(std::span<const float> samples) {
    d_->active = true;
    // Each feed restarts the idle countdown.
    d_->idle->fed();
    d_->trace.push(samples);
    if (d_->sweeping()) {
        d_->sweepColumns(samples);
        // A swept column can be anywhere along the plot, so the whole plot rect is repainted.
        update(d_->plot);
        return;
    }
    // Rows the trace never reached and the afterglow has left are not painted again.
    const trace_render::RowSpan rows = d_->redrawWhole();
    if (rows.isEmpty()) return;
    // Row offsets are relative to the image, so they are shifted by the plot's top to give widget
    // coordinates.
    update(d_->plot.left(), d_->plot.top() + rows.top, d_->plot.width(),
           rows.bottom - rows.top + 1);
}

std::optional<Readout> OscilloscopeDisplay::readoutAt(QPoint point) const {
    const QRect plot = d_->plot;
    const bool endsNow = state().rolling && state().scroll;
    const double t =
        readout_scale::scopeSeconds(plot, state().fftLength, state().rate(), endsNow, point.x());
    const double level = readout_scale::scopeLevel(plot, point.y());
    Readout r;
    r.lineX = point.x();
    r.lineY = point.y();
    r.text << axis_ticks::timeLabel(t)
           << (level > 0.0 ? QStringLiteral("+") : QString()) + QString::number(level, 'f', 2);
    return r;
}

// The trace greys if nothing comes after the hold, as after any last feed.
void OscilloscopeDisplay::released() {
    // Arms the idle watch again only while active, so a released trace greys after kIdleMs if no
    // samples follow.
    if (d_->active) d_->idle->fed();
}

void OscilloscopeDisplay::cleared() {
    d_->idle->stop();
    d_->active = false;
    d_->trace.clear();
    // Zeroes the window and resets lastMid. layout() then rebuilds the image, envelopes, graticule
    // and chrome from the emptied trace.
    std::fill(d_->window.begin(), d_->window.end(), 0.0f);
    d_->lastMid = 0.0f;
    d_->layout();
}

void OscilloscopeDisplay::syncSize(QSize size) const {
    d_->syncSize(size);
}

QImage OscilloscopeDisplay::currentPlot() const {
    QImage trace = d_->image.copy();
    // The copy gets the graticule through restoreInto() when it is on, so it matches what paint()
    // shows.
    if (d_->graticule.isOn()) d_->graticule.restoreInto(trace);
    return trace;
}
QRect OscilloscopeDisplay::plotArea() const {
    return d_->plot;
}

void OscilloscopeDisplay::paintArea(QPainter& painter, const QRect& area) const {
    d_->paint(painter, area);
}
