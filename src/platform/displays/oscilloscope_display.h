#pragma once

#include <memory>

#include "platform/displays/analysis_display.h"

// The signal against time. Its FFT length is the number of samples one trace shows.
class OscilloscopeDisplay : public AnalysisDisplay {
    Q_OBJECT
public:
    explicit OscilloscopeDisplay(QWidget* parent = nullptr);
    ~OscilloscopeDisplay() override;

    // False until samples arrive and again once none have come for a while (grey trace).
    bool isActive() const;
    // Turns the trace grey; run by the idle timer, callable by tests.
    void markInactive();

    QSize sizeHint() const override;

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
    void released() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
