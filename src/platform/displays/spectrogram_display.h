#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/displays/analysis_display.h"

// Time against frequency, newest at the right. Holds every setting the window writes and
// reads back the value in force.
class SpectrogramDisplay : public AnalysisDisplay {
    Q_OBJECT
public:
    explicit SpectrogramDisplay(QWidget* parent = nullptr);
    ~SpectrogramDisplay() override;

    void setAmplitudeScale(int scale);
    int amplitudeScale() const;
    void setSensitivity(int dB);
    int sensitivity() const;
    void setPaletteIndex(int index);
    int paletteIndex() const;
    // A 1028-byte logical palette: version and count (16-bit little-endian), then red,
    // green, blue and flags per entry. Copied before the call returns.
    void setUserPalette(std::span<const std::uint8_t> block);
    // One of the evenly lit colour maps (analysis::kColourMapNames) in place of the palette,
    // until a palette index or a user palette is set again.
    void setColourMap(int map);
    // The colour map drawn with, if one is.
    std::optional<int> colourMap() const;

    // The column the next one is written to while sweeping (scroll off).
    int sweepPosition() const;
    // The rate the frequency axis is labelled from: the last fed rate, else sampleRate().
    int axisRate() const;
    // True while a user palette is what the display draws with.
    bool userPaletteActive() const;

    QSize sizeHint() const override;

signals:
    // A fed sample reached full scale (the signal clipped).
    void overflow();

protected:
    void syncSize(QSize size) const override;
    void paintArea(QPainter& painter, const QRect& area) const override;
    QImage currentPlot() const override;
    QRect plotArea() const override;
    void consume(std::span<const float> samples) override;
    void rateChanged() override;
    void fftLengthWritten(int previous) override;
    void optionChanged(DisplayOption option) override;
    std::optional<Readout> readoutAt(QPoint point) const override;
    void cleared() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
