#pragma once

#include <QWidget>
#include <span>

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
};
