#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <span>

#include "platform/displays/display_modes.h"

class OscilloscopeDisplay : public QWidget {
    Q_OBJECT
public:
    explicit OscilloscopeDisplay(QWidget* parent = nullptr);
    ~OscilloscopeDisplay() override;

    void setSampleRate(int rate);
    int sampleRate() const;
    // The number of samples one trace shows.
    void setFftLength(int length);
    int fftLength() const;
    void setAccelerate(bool on);
    bool accelerate() const;
    void setScroll(bool on);
    bool scroll() const;
    void setDrawScale(bool on);
    bool drawScale() const;
    void setMode(int mode);
    int mode() const;

    void feed(std::span<const float> samples, int rate);

    // The trace area as it appears now, without frame or graticule labels.
    QImage plotImage() const;
    QRect plotRect() const;
    // False until samples arrive and again once none have come for a while (grey trace).
    bool isActive() const;
    // Turns the trace grey; run by the idle timer, callable by tests.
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
