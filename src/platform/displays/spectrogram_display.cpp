#include "platform/displays/spectrogram_display.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/analysis/limits.h"
#include "platform/analysis/palette.h"
#include "platform/analysis/spectrogram_column.h"
#include "platform/displays/column_writer.h"
#include "platform/displays/spectrogram_canvas.h"

namespace {

// Full scale of a 16-bit sample: anything at or beyond it was clipped on the way in.
constexpr float kClipLevel = 32767.0f / 32768.0f;

}  // namespace

struct SpectrogramDisplay::Impl {
    int sampleRate = 22050;
    int fftLength = 512;
    int amplitudeScale = 30;
    int sensitivity = -90;
    int paletteIndex = 1;
    bool drawScale = false;
    bool accelerate = false;
    bool scroll = false;
    bool logAmplitude = false;
    bool embossed = false;
    analysis::Palette userPalette{};
    bool userActive = false;
    int fedRate = 0;

    analysis::SpectrogramColumn column;
    SpectrogramCanvas canvas;
    ColumnWriter writer{column, canvas};
    // Samples waiting for the next column: the last fftLength of them are transformed.
    std::vector<float> history = std::vector<float>(2 * analysis::kMaxFftLength, 0.0f);
    int filled = 0;
    int sinceColumn = 0;
    std::vector<std::uint8_t> levels;

    // Accelerate halves the work: columns do not overlap and go unwindowed.
    int hop() const { return accelerate ? fftLength : fftLength / 2; }
    int axisRate() const { return fedRate > 0 ? fedRate : sampleRate; }

    const analysis::Palette& palette() const {
        return userActive ? userPalette : analysis::builtinPalette(paletteIndex);
    }

    // A hidden widget gets no resize event, so the canvas follows the size on demand.
    void syncSize(QSize size) {
        if (size == canvas.widgetSize()) return;
        canvas.setWidgetSize(size);
        reconfigureColumn();
    }

    void resetHistory() {
        filled = 0;
        sinceColumn = 0;
    }

    void updateAxes() {
        SpectrogramCanvas::Axes a;
        a.drawScale = drawScale;
        a.scroll = scroll;
        a.rate = axisRate();
        a.columnSeconds = static_cast<double>(hop()) / std::max(1, axisRate());
        canvas.setAxes(a);
        reconfigureColumn();
    }

    void reconfigureColumn() {
        column.configure(fftLength, canvas.plotRect().height());
        column.setWindowed(!accelerate);
        levels.assign(static_cast<std::size_t>(column.rows()), 0);
    }

    void updateMapping() { column.setMapping({amplitudeScale, sensitivity, logAmplitude}); }
    void updatePalette() { column.setPalette(palette()); }

    // Cut samples into columns; returns whether any column was written.
    bool consume(std::span<const float> samples) {
        const int n = fftLength;
        const int step = hop();
        // A feed longer than the plot can show only needs its tail.
        const std::size_t useful = static_cast<std::size_t>(step) *
                                       static_cast<std::size_t>(canvas.plotRect().width() + 1) +
                                   static_cast<std::size_t>(n);
        if (samples.size() > useful) {
            samples = samples.last(useful);
            resetHistory();
        }
        bool wrote = false;
        const int capacity = static_cast<int>(history.size());
        while (!samples.empty()) {
            const int need = std::max(step - sinceColumn, n - filled);
            const int take = static_cast<int>(
                std::min(samples.size(), static_cast<std::size_t>(std::max(1, need))));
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
                dst[i] = std::isfinite(s) ? s : 0.0f;
            }
            filled += take;
            sinceColumn += take;
            samples = samples.subspan(static_cast<std::size_t>(take));
            if (filled >= n && sinceColumn >= step) {
                const float* block = history.data() + (filled - n);
                if (embossed) {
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
        writer.finish();
        return wrote;
    }
};

SpectrogramDisplay::SpectrogramDisplay(QWidget* parent)
    : QWidget(parent), d_(std::make_unique<Impl>()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    d_->canvas.setWidgetSize(size());
    d_->updateMapping();
    d_->updatePalette();
    d_->updateAxes();
}

SpectrogramDisplay::~SpectrogramDisplay() = default;

QSize SpectrogramDisplay::sizeHint() const {
    return QSize(617, 241);
}

void SpectrogramDisplay::setSampleRate(int rate) {
    if (rate <= 0 || rate == d_->sampleRate) return;
    d_->sampleRate = rate;
    d_->updateAxes();
    update();
}
int SpectrogramDisplay::sampleRate() const {
    return d_->sampleRate;
}

void SpectrogramDisplay::setFftLength(int length) {
    const int n = analysis::clampFftLength(length);
    if (n == d_->fftLength) return;
    d_->fftLength = n;
    d_->resetHistory();
    d_->updateAxes();
    update();
}
int SpectrogramDisplay::fftLength() const {
    return d_->fftLength;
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
    d_->updatePalette();
}
int SpectrogramDisplay::paletteIndex() const {
    return d_->paletteIndex;
}

void SpectrogramDisplay::setUserPalette(std::span<const std::uint8_t> block) {
    if (auto p = analysis::paletteFromLogicalBlock(block)) {
        d_->userPalette = *p;
        d_->userActive = true;
        d_->updatePalette();
    }
}
bool SpectrogramDisplay::userPaletteActive() const {
    return d_->userActive;
}

void SpectrogramDisplay::setDrawScale(bool on) {
    if (on == d_->drawScale) return;
    d_->drawScale = on;
    d_->updateAxes();
    update();
}
bool SpectrogramDisplay::drawScale() const {
    return d_->drawScale;
}

void SpectrogramDisplay::setAccelerate(bool on) {
    if (on == d_->accelerate) return;
    d_->accelerate = on;
    d_->resetHistory();
    d_->updateAxes();
    update();
}
bool SpectrogramDisplay::accelerate() const {
    return d_->accelerate;
}

void SpectrogramDisplay::setScroll(bool on) {
    if (on == d_->scroll) return;
    d_->scroll = on;
    d_->updateAxes();
    update();
}
bool SpectrogramDisplay::scroll() const {
    return d_->scroll;
}

void SpectrogramDisplay::setLogAmplitude(bool on) {
    d_->logAmplitude = on;
    d_->updateMapping();
}
bool SpectrogramDisplay::logAmplitude() const {
    return d_->logAmplitude;
}

void SpectrogramDisplay::setEmbossed(bool on) {
    d_->embossed = on;
}
bool SpectrogramDisplay::embossed() const {
    return d_->embossed;
}

void SpectrogramDisplay::feed(std::span<const float> samples, int rate) {
    if (samples.empty()) return;
    d_->syncSize(size());
    if (rate > 0 && rate != d_->fedRate) {
        d_->fedRate = rate;
        d_->updateAxes();
        update();
    }
    const bool clipped = std::any_of(samples.begin(), samples.end(),
                                     [](float s) { return std::fabs(s) >= kClipLevel; });
    if (d_->consume(samples)) {
        const SpectrogramCanvas::Change change = d_->canvas.takeChange();
        if (change.shifted > 0) {
            // The toolkit moves what is already on screen and asks only for the uncovered
            // columns at the right: a scrolling plot costs its new columns, not a copy of
            // the whole plot each frame.
            QWidget::scroll(-change.shifted, 0, d_->canvas.plotRect());
        } else if (!change.repaint.isEmpty()) {
            update(change.repaint);
        }
    }
    if (clipped) emit overflow();
}

QImage SpectrogramDisplay::plotImage() const {
    d_->syncSize(size());
    return d_->canvas.visiblePlot();
}
QRect SpectrogramDisplay::plotRect() const {
    d_->syncSize(size());
    return d_->canvas.plotRect();
}
int SpectrogramDisplay::sweepPosition() const {
    return d_->canvas.cursor();
}
int SpectrogramDisplay::axisRate() const {
    return d_->axisRate();
}

QImage SpectrogramDisplay::snapshot() const {
    d_->syncSize(size());
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&image);
    d_->canvas.paint(p, image.rect());
    return image;
}

void SpectrogramDisplay::paintEvent(QPaintEvent* event) {
    d_->syncSize(size());
    QPainter p(this);
    d_->canvas.paint(p, event->rect());
}

void SpectrogramDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    d_->syncSize(size());
}
