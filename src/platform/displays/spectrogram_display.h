#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <span>

// Time against frequency, newest at the right. Holds every setting the window writes and
// reads back the value in force.
class SpectrogramDisplay : public QWidget {
    Q_OBJECT
public:
    explicit SpectrogramDisplay(QWidget* parent = nullptr);
    ~SpectrogramDisplay() override;

    void setSampleRate(int rate);
    int sampleRate() const;
    void setFftLength(int length);
    int fftLength() const;
    void setAmplitudeScale(int scale);
    int amplitudeScale() const;
    void setSensitivity(int dB);
    int sensitivity() const;
    void setPaletteIndex(int index);
    int paletteIndex() const;
    // A 1028-byte logical palette: version and count (16-bit little-endian), then red,
    // green, blue and flags per entry. Copied before the call returns.
    void setUserPalette(std::span<const std::uint8_t> block);

    void setDrawScale(bool on);
    bool drawScale() const;
    void setAccelerate(bool on);
    bool accelerate() const;
    void setScroll(bool on);
    bool scroll() const;
    void setLogAmplitude(bool on);
    bool logAmplitude() const;
    void setEmbossed(bool on);
    bool embossed() const;

    // Mono samples in [-1, 1] at `rate`, called on the UI thread by a display pump.
    void feed(std::span<const float> samples, int rate);

    // The plot as it appears now, left to right, without frame or axes.
    QImage plotImage() const;
    // Where the plot sits inside the widget.
    QRect plotRect() const;
    // The column the next one is written to while sweeping (scroll off).
    int sweepPosition() const;
    // The rate the frequency axis is labelled from: the last fed rate, else sampleRate().
    int axisRate() const;
    // True while a user palette is what the display draws with.
    bool userPaletteActive() const;
    // The whole display as painted: frame, axes and plot.
    QImage snapshot() const;

    QSize sizeHint() const override;

signals:
    // A fed sample reached full scale (the signal clipped).
    void overflow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
