#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRegion>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <span>

#include "platform/analysis/limits.h"

// What a display can be asked to draw differently. A kind keeps every option it is given and
// acts on those that mean something to it.
enum class DisplayOption {
    Accelerate,
    DrawScale,
    Scroll,
    Embossed,
    LogAmplitude,
    // Spectrum: a gap between neighbouring bars.
    BarGaps,
    // Oscilloscope: the trace rolls along with the signal instead of holding one frame.
    Rolling,
};

// The settings every analysis display carries; a kind's drawing reads them as they stand.
struct DisplayState {
    int sampleRate = analysis::kDefaultSampleRate;
    // The rate of the samples fed last; 0 until some arrive.
    int fedRate = 0;
    int fftLength = 512;
    bool accelerate = false;
    bool drawScale = false;
    bool scroll = false;
    bool embossed = false;
    bool logAmplitude = false;
    bool barGaps = false;
    bool rolling = false;

    // The rate the display's time and frequency axes follow.
    int rate() const { return fedRate > 0 ? fedRate : sampleRate; }
    bool& flag(DisplayOption option);
    bool flag(DisplayOption option) const;
};

// What a display tells of the point under the pointer: a thin line across the plot at the
// point (vertical, horizontal or both, in widget coordinates) and a small label.
struct Readout {
    std::optional<int> lineX;
    std::optional<int> lineY;
    QStringList text;
};

// One face for the spectrogram, the oscilloscope and the spectrum: the settings they share,
// the samples they are fed, and painting, which each kind does from its own images into any
// painter. A kind's drawing runs once per feed and once per paint, never per pixel, through
// this face.
class AnalysisDisplay : public QWidget {
    Q_OBJECT
public:
    ~AnalysisDisplay() override;

    // A rate of 0 or below is no rate and leaves the one in force.
    void setSampleRate(int rate);
    int sampleRate() const { return state_.sampleRate; }
    // The nearest power of two the displays can draw.
    void setFftLength(int length);
    int fftLength() const { return state_.fftLength; }
    void setOption(DisplayOption option, bool on);
    bool option(DisplayOption option) const { return state_.flag(option); }

    // Mono samples in [-1, 1] at `rate`, called on the UI thread by a display pump.
    void feed(std::span<const float> samples, int rate);

    // The plot as it appears now, without frame or axes.
    QImage plotImage() const;
    // Where the plot sits inside the widget.
    QRect plotRect() const;
    // The whole display as painted: frame, axes and plot, with any read-out and marks.
    QImage snapshot() const;

    // The pointer (or finger) over the widget, in widget coordinates, or nowhere: the mouse
    // events call this, and so can a test. Over the plot, the display reads out that point.
    void pointAt(std::optional<QPoint> position);
    // Where the read-out at the pointer draws, its lines and its label: what a move of the
    // pointer draws again. Empty while the pointer is off the plot.
    QRegion readoutRegion() const;
    std::optional<QPoint> pointer() const { return pointer_; }
    // What the read-out says now; empty while the pointer is off the plot.
    QStringList readoutText() const;

    // Held, the display ignores what it is fed and shows the picture it had, with a small
    // "held" mark, until released.
    void setHeld(bool held);
    bool isHeld() const { return held_; }

    // Back to the picture of a display just built with the settings in force: what it was fed
    // is forgotten (the rate fed last with it), a hold is let go and the pointer forgotten.
    void clear();

signals:
    // A click or tap on the display.
    void clicked();

protected:
    AnalysisDisplay(int fftLength, QWidget* parent);

    const DisplayState& state() const { return state_; }

    // A hidden widget gets no resize event, so each kind follows the widget's size when it is
    // next asked for a picture; const because reading the picture needs it.
    virtual void syncSize(QSize size) const = 0;
    virtual void paintArea(QPainter& painter, const QRect& area) const = 0;
    virtual QImage currentPlot() const = 0;
    virtual QRect plotArea() const = 0;
    // Samples after the size and the rate are in force; never empty.
    virtual void consume(std::span<const float> samples) = 0;
    // The axis rate may have changed: a new sample rate or a new fed rate.
    virtual void rateChanged() {}
    // After every write of the length, also of the one in force.
    virtual void fftLengthWritten(int previous) { static_cast<void>(previous); }
    virtual void optionChanged(DisplayOption option) { static_cast<void>(option); }
    // The read-out at a point of the plot (widget coordinates); nothing where it has none.
    virtual std::optional<Readout> readoutAt(QPoint point) const {
        static_cast<void>(point);
        return std::nullopt;
    }
    // A kind's own marks over the plot, painted under the read-out.
    virtual void paintMarks(QPainter& painter) const { static_cast<void>(painter); }
    // After a release: the kind takes up its feeds again.
    virtual void released() {}
    // The kind forgets every sample and draws its empty picture, axes at rate().
    virtual void cleared() = 0;

    // Whether anything is painted over the plot: a kind that moves pixels on screen to
    // scroll must repaint instead, or the overlay would move with them.
    bool overlaid() const;
    // Paints `text` in the overlay's style in `box`, which lies inside the plot.
    void paintLabel(QPainter& painter, const QRect& box, const QStringList& text) const;
    // The size of the label that holds `text`.
    QSize labelSize(const QStringList& text) const;

    void paintEvent(QPaintEvent* event) final;
    void resizeEvent(QResizeEvent* event) final;
    void mouseMoveEvent(QMouseEvent* event) final;
    void mousePressEvent(QMouseEvent* event) final;
    void leaveEvent(QEvent* event) final;

private:
    void paintOverlay(QPainter& painter) const;
    std::optional<Readout> currentReadout() const;

    DisplayState state_;
    void flushReadout();

    // The read-out's font and its measure, made once: a label is measured at every move.
    QFont overlayFont_;
    QFontMetrics overlayMetrics_;
    std::optional<QPoint> pointer_;
    bool held_ = false;
    // While samples arrive, a moving read-out is drawn with the next feed's picture rather
    // than in a paint of its own; the timer draws it should the feed stop first.
    QElapsedTimer lastFeed_;
    bool readoutMoved_ = false;
    // Where the read-out was drawn before the moves that wait for the next feed.
    QRegion pendingReadout_;
    QTimer readoutFlush_;
};
