#pragma once

#include <memory>

#include "platform/displays/analysis_display.h"

// Level against frequency: one bar per band, falling back slowly after a peak.
class SpectrumDisplay : public AnalysisDisplay {
    Q_OBJECT
public:
    explicit SpectrumDisplay(QWidget* parent = nullptr);
    ~SpectrumDisplay() override;

    void setGain(int dB);
    int gain() const;
    void setDecay(int decay);
    int decay() const;
    void setVerticalScale(int dBPerDivision);
    int verticalScale() const;
    // The bars' heights, 0 (floor) to 1 (top), lowest frequency first.
    std::span<const float> barLevels() const;
    bool isActive() const;
    void markInactive();

    QSize sizeHint() const override;

protected:
    void syncSize(QSize size) const override;
    void paintArea(QPainter& painter, const QRect& area) const override;
    QImage currentPlot() const override;
    QRect plotArea() const override;
    void consume(std::span<const float> samples) override;
    void fftLengthWritten(int previous) override;
    void optionChanged(DisplayOption option) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
