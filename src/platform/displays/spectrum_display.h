#pragma once

#include <memory>
#include <optional>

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

    // Marks the strongest tone of what is fed and names its frequency and note, for about a
    // second after the tone was last heard so that it can be read. Off unless asked for.
    void setToneMarked(bool on);
    bool toneMarked() const;
    // The tone marked now, in Hz.
    std::optional<double> markedTone() const;
    // How long a tone stays marked after it was last heard, in seconds of signal.
    static constexpr double kToneHoldSeconds = 1.0;

    QSize sizeHint() const override;

protected:
    void syncSize(QSize size) const override;
    void paintArea(QPainter& painter, const QRect& area) const override;
    QImage currentPlot() const override;
    QRect plotArea() const override;
    void consume(std::span<const float> samples) override;
    void fftLengthWritten(int previous) override;
    void optionChanged(DisplayOption option) override;
    std::optional<Readout> readoutAt(QPoint point) const override;
    void cleared() override;
    void paintMarks(QPainter& painter) const override;
    void released() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
