/*
 * Draws a spectrogram. Fed samples collect in a history buffer, and each time a hop of new samples
 * has arrived, the newest fftLength of them go through the column analysis onto the canvas. That
 * happens through the column writer, or, when embossed, straight from computed levels. Setting
 * changes update the column's mapping or palette. Changes to timing or plot height go through the
 * axes and a reconfigured column. After each feed the canvas reports what moved, and the widget
 * scrolls or repaints only that.
 */
#include "platform/displays/spectrogram_display.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/analysis/limits.h"
#include "platform/analysis/palette.h"
#include "platform/analysis/spectrogram_column.h"
#include "platform/displays/axis_ticks.h"
#include "platform/displays/column_writer.h"
#include "platform/displays/readout_scale.h"
#include "platform/displays/spectrogram_canvas.h"

namespace {

// Full scale of a 16-bit sample: anything at or beyond it was clipped on the way in.
constexpr float kClipLevel = 32767.0f / 32768.0f;

}  // namespace

struct SpectrogramDisplay::Impl {
    explicit Impl(const DisplayState& settings) : state(settings) {}

    // Refers to the base display's settings, so option changes are seen without copying. The base
    // is built before d_, so the reference outlives the Impl.
    const DisplayState& state;
    int amplitudeScale = 30;
    int sensitivity = -90;
    int paletteIndex = 1;
    analysis::Palette userPalette{};
    bool userActive = false;
    // When set, this wins over both the user palette and the builtin index in palette().
    std::optional<int> colourMap;

    analysis::SpectrogramColumn column;
    SpectrogramCanvas canvas;
    ColumnWriter writer{column, canvas};
    // Samples waiting for the next column: the last fftLength of them are transformed.
    std::vector<float> history = std::vector<float>(2 * analysis::kMaxFftLength, 0.0f);
    // filled counts samples held in history; sinceColumn counts samples since the last column was
    // written. Both are per fftLength and hop, so they are reset whenever either changes.
    int filled = 0;
    int sinceColumn = 0;
    // One level per column row. It is sized in reconfigureColumn and used only on the embossed
    // path.
    std::vector<std::uint8_t> levels;

    // Accelerate halves the work: columns do not overlap and go unwindowed.
    int hop() const { return state.accelerate ? state.fftLength : state.fftLength / 2; }

    const analysis::Palette& palette() const {
        if (colourMap) return analysis::colourMap(*colourMap);
        return userActive ? userPalette : analysis::builtinPalette(paletteIndex);
    }

    // A hidden widget gets no resize event, so the canvas follows the size on demand.
    void syncSize(QSize size) {
        if (size == canvas.widgetSize()) return;
        canvas.setWidgetSize(size);
        // The number of rows depends on the plot height, so the column and levels must be rebuilt.
        reconfigureColumn();
    }

    void resetHistory() {
        filled = 0;
        sinceColumn = 0;
    }

    void updateAxes() {
        SpectrogramCanvas::Axes a;
        a.drawScale = state.drawScale;
        a.scroll = state.scroll;
        a.rate = state.rate();
        // Example: a hop of 256 at 44100 Hz makes each column about 5.8 ms. max(1, …) keeps a zero
        // rate from dividing by zero.
        a.columnSeconds = static_cast<double>(hop()) / std::max(1, state.rate());
        canvas.setAxes(a);
        // Runs after setAxes so that the column is configured for the plot height those axes give.
        reconfigureColumn();
    }

    void reconfigureColumn() {
        column.configure(state.fftLength, canvas.plotRect().height());
        column.setWindowed(!state.accelerate);
        levels.assign(static_cast<std::size_t>(column.rows()), 0);
    }

    void updateMapping() { column.setMapping({amplitudeScale, sensitivity, state.logAmplitude}); }
    void updatePalette() { column.setPalette(palette()); }

    // Cut samples into columns; returns whether any column was written.
    bool consume(std::span<const float> samples) {
        const int n = state.fftLength;
        const int step = hop();
        // A feed longer than the plot can show only needs its tail.
        const std::size_t useful = static_cast<std::size_t>(step) *
                                       static_cast<std::size_t>(canvas.plotRect().width() + 1) +
                                   static_cast<std::size_t>(n);
        // Example: fftLength 512, not accelerated, step 256, plot width 600: useful = 256 × 601 +
        // 512 = 154368. Samples before that could only produce columns that scroll out. The
        // history is dropped because the tail does not continue it.
        if (samples.size() > useful) {
            samples = samples.last(useful);
            resetHistory();
        }
        bool wrote = false;
        const int capacity = static_cast<int>(history.size());
        while (!samples.empty()) {
            // Takes just enough to reach the next point where a column is due. From empty with n =
            // 512 and step 256, need is 512; after that column, filled ≥ n, so need is 256 each
            // time.
            const int need = std::max(step - sinceColumn, n - filled);
            const int take = static_cast<int>(
                std::min(samples.size(), static_cast<std::size_t>(std::max(1, need))));
            // With fftLength at most kMaxFftLength, filled exceeds n - 1 here, so the shift source
            // lies inside the buffer. Kept samples plus at least one new one again make n.
            if (filled + take > capacity) {
                // Keep the last n - 1 samples: enough to complete the next column.
                const int keep = n - 1;
                std::memmove(history.data(), history.data() + (filled - keep),
                             static_cast<std::size_t>(keep) * sizeof(float));
                filled = keep;
            }
            float* dst = history.data() + filled;
            for (int i = 0; i < take; ++i) {
                const float s = samples[static_cast<std::size_t>(i)];
                // Non-finite samples become silence so they cannot spread through the transform.
                dst[i] = std::isfinite(s) ? s : 0.0f;
            }
            filled += take;
            sinceColumn += take;
            samples = samples.subspan(static_cast<std::size_t>(take));
            // The block is always the newest n samples, ending at the sample just taken.
            if (filled >= n && sinceColumn >= step) {
                const float* block = history.data() + (filled - n);
                if (state.embossed) {
                    // Shading reads the levels of the column before, which a plain column
                    // left with the analysis rather than the canvas.
                    canvas.recallPreviousLevels([this](std::uint8_t* previous, int rows) {
                        column.lastLevels(previous, rows);
                    });
                    column.compute(block, levels.data());
                    canvas.writeColumn(levels.data(), palette(), true);
                } else {
                    writer.add(block);
                }
                sinceColumn = 0;
                wrote = true;
            }
        }
        // Called once per feed, after all of its columns, whether or not any were written.
        writer.finish();
        return wrote;
    }
};

SpectrogramDisplay::SpectrogramDisplay(QWidget* parent)
    : AnalysisDisplay(512, parent), d_(std::make_unique<Impl>(state())) {
    d_->canvas.setWidgetSize(size());
    d_->updateMapping();
    d_->updatePalette();
    // Comes after setWidgetSize so that reconfigureColumn reads the real plot height.
    d_->updateAxes();
}

SpectrogramDisplay::~SpectrogramDisplay() = default;

QSize SpectrogramDisplay::sizeHint() const {
    return QSize(617, 241);
}

void SpectrogramDisplay::rateChanged() {
    d_->updateAxes();
    update();
}

void SpectrogramDisplay::fftLengthWritten(int previous) {
    if (fftLength() == previous) return;
    // filled and sinceColumn were counted for the old length.
    d_->resetHistory();
    d_->updateAxes();
    update();
}

void SpectrogramDisplay::optionChanged(DisplayOption option) {
    switch (option) {
        case DisplayOption::Accelerate:
            // Accelerate changes both the hop and windowing, so the history and the column seconds
            // on the axes are both out of date.
            d_->resetHistory();
            d_->updateAxes();
            update();
            break;
        case DisplayOption::DrawScale:
        case DisplayOption::Scroll:
            d_->updateAxes();
            update();
            break;
        case DisplayOption::LogAmplitude:
            d_->updateMapping();
            break;
        case DisplayOption::Embossed:
        case DisplayOption::BarGaps:
        case DisplayOption::Rolling:
            // Embossing is read from the state at each column, so nothing needs rebuilding.
            break;
    }
}

void SpectrogramDisplay::setAmplitudeScale(int scale) {
    d_->amplitudeScale =
        analysis::clampInt(scale, analysis::kMinAmplitudeScale, analysis::kMaxAmplitudeScale);
    d_->updateMapping();
}
int SpectrogramDisplay::amplitudeScale() const {
    return d_->amplitudeScale;
}

void SpectrogramDisplay::setSensitivity(int dB) {
    d_->sensitivity = analysis::clampInt(dB, analysis::kMinSensitivity, analysis::kMaxSensitivity);
    d_->updateMapping();
}
int SpectrogramDisplay::sensitivity() const {
    return d_->sensitivity;
}

void SpectrogramDisplay::setPaletteIndex(int index) {
    d_->paletteIndex = analysis::clampInt(index, 0, analysis::kPaletteCount - 1);
    d_->userActive = false;
    // Clears any colour map, because palette() would otherwise keep preferring it.
    d_->colourMap.reset();
    d_->updatePalette();
}
int SpectrogramDisplay::paletteIndex() const {
    return d_->paletteIndex;
}

void SpectrogramDisplay::setUserPalette(std::span<const std::uint8_t> block) {
    // A block that does not parse leaves the current palette and flags untouched.
    if (auto p = analysis::paletteFromLogicalBlock(block)) {
        d_->userPalette = *p;
        d_->userActive = true;
        d_->colourMap.reset();
        d_->updatePalette();
    }
}
bool SpectrogramDisplay::userPaletteActive() const {
    return d_->userActive;
}

void SpectrogramDisplay::setColourMap(int map) {
    d_->colourMap = analysis::clampInt(map, 0, analysis::kColourMapCount - 1);
    // paletteIndex is kept, so a later setPaletteIndex has its own value to go back to.
    d_->userActive = false;
    d_->updatePalette();
}
std::optional<int> SpectrogramDisplay::colourMap() const {
    return d_->colourMap;
}

void SpectrogramDisplay::consume(std::span<const float> samples) {
    // Checked on the whole feed, before consume trims it, so clipping in a dropped head still
    // signals.
    const bool clipped = std::any_of(samples.begin(), samples.end(),
                                     [](float s) { return std::fabs(s) >= kClipLevel; });
    if (d_->consume(samples)) {
        const SpectrogramCanvas::Change change = d_->canvas.takeChange();
        // Repaints happen only when a column was written; takeChange is read only then.
        if (change.shifted > 0 && overlaid()) {
            // What is drawn over the plot stays where it is while the picture moves.
            update(d_->canvas.plotRect());
        } else if (change.shifted > 0) {
            // The toolkit moves what is already on screen and asks only for the uncovered
            // columns at the right: a scrolling plot costs its new columns, not a copy of
            // the whole plot each frame.
            scroll(-change.shifted, 0, d_->canvas.plotRect());
        } else if (!change.repaint.isEmpty()) {
            update(change.repaint);
        }
    }
    if (clipped) emit overflow();
}

void SpectrogramDisplay::cleared() {
    d_->resetHistory();
    d_->updateAxes();
    d_->canvas.clear();
}

void SpectrogramDisplay::syncSize(QSize size) const {
    d_->syncSize(size);
}
QImage SpectrogramDisplay::currentPlot() const {
    return d_->canvas.visiblePlot();
}
QRect SpectrogramDisplay::plotArea() const {
    return d_->canvas.plotRect();
}
int SpectrogramDisplay::sweepPosition() const {
    return d_->canvas.cursor();
}
int SpectrogramDisplay::axisRate() const {
    return state().rate();
}

std::optional<Readout> SpectrogramDisplay::readoutAt(QPoint point) const {
    const QRect plot = d_->canvas.plotRect();
    const SpectrogramCanvas::Axes& axes = d_->canvas.axes();
    // Frequency comes from the row and time from the column, using the cursor and scroll mode,
    // because a sweep and a scroll place a given column differently.
    const double hz = readout_scale::spectrogramHz(plot, axes.rate, point.y());
    const double ago = readout_scale::spectrogramSecondsAgo(plot, axes.scroll, d_->canvas.cursor(),
                                                            axes.columnSeconds, point.x());
    Readout r;
    r.lineX = point.x();
    r.lineY = point.y();
    r.text << readout_scale::frequencyText(hz) << axis_ticks::timeLabel(-ago);
    const QString note = readout_scale::noteText(hz);
    // Not every frequency has a note; an empty result adds no line.
    if (!note.isEmpty()) r.text << note;
    return r;
}

void SpectrogramDisplay::paintArea(QPainter& painter, const QRect& area) const {
    d_->canvas.paint(painter, area);
}
