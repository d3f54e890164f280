#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <span>

#include "platform/displays/display_modes.h"

class SpectrumDisplay : public QWidget {
    Q_OBJECT
public:
    explicit SpectrumDisplay(QWidget* parent = nullptr);
    ~SpectrumDisplay() override;

    void setSampleRate(int rate);
    int sampleRate() const;
    void setFftLength(int length);
    int fftLength() const;
    void setMode(int mode);
    int mode() const;

    void feed(std::span<const float> samples, int rate);

    void setGain(int dB);
    int gain() const;
    void setDecay(int decay);
    int decay() const;
    void setVerticalScale(int dBPerDivision);
    int verticalScale() const;
    // The bars' heights, 0 (floor) to 1 (top), lowest frequency first.
    std::span<const float> barLevels() const;
    QImage plotImage() const;
    QRect plotRect() const;
    bool isActive() const;
    void markInactive();
    QImage snapshot() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
