#pragma once

#include <QWidget>
#include <span>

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
};
