#include "platform/displays/analysis_display.h"

#include <QPaintEvent>
#include <QPainter>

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

AnalysisDisplay::AnalysisDisplay(int fftLength, QWidget* parent) : QWidget(parent) {
    state_.fftLength = analysis::clampFftLength(fftLength);
    // Every kind paints its whole rectangle from its own images.
    setAttribute(Qt::WA_OpaquePaintEvent);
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
    if (samples.empty()) return;
    syncSize(size());
    if (rate > 0 && rate != state_.fedRate) {
        state_.fedRate = rate;
        rateChanged();
    }
    consume(samples);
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
    return image;
}

void AnalysisDisplay::paintEvent(QPaintEvent* event) {
    syncSize(size());
    QPainter p(this);
    paintArea(p, event->rect());
}

void AnalysisDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncSize(size());
}
