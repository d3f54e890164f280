#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

#include "platform/analysis/limits.h"
#include "platform/analysis/palette.h"

class QPainter;

// The spectrogram's drawing, apart from the widget: a backing image that takes one column
// at a time, and the frame and axes around it, cached until their settings change.
//
// Both modes write each column once, at a cursor that wraps at the right edge, so no pixels
// are ever moved. Sweeping shows the image as it is; scrolling shows it rotated, the oldest
// column (at the cursor) on the left, painted as two blits either side of the cursor.
class SpectrogramCanvas {
public:
    struct Axes {
        bool drawScale = false;
        bool scroll = false;
        int rate = analysis::kDefaultSampleRate;  // frequency axis reaches rate / 2
        double columnSeconds = 0;                 // time one column stands for
    };

    void setWidgetSize(QSize size);
    void setAxes(const Axes& axes);
    const Axes& axes() const { return axes_; }
    QSize widgetSize() const { return widgetSize_; }
    QRect plotRect() const { return plotRect_; }

    void clear();
    // levels: one per plot row, the lowest frequency first.
    void writeColumn(const std::uint8_t* levels, const analysis::Palette& palette, bool embossed);

    // A column written in place by its producer: the pixels at the cursor. columnWritten()
    // then moves the cursor on. Such a column leaves no levels behind for the next embossed
    // column to shade against; recallPreviousLevels() asks for them when one is due.
    analysis::ColumnPixels nextColumn();
    void columnWritten();
    // Before an embossed column: when the last column was written in place, `recall` fills
    // in its levels, given where they go and how many (one per plot row, the lowest
    // frequency first).
    template <typename Recall>
    void recallPreviousLevels(Recall&& recall) {
        if (previousKnown_) return;
        recall(previous_.data(), static_cast<int>(previous_.size()));
        previousKnown_ = true;
    }
    int cursor() const { return cursor_; }

    QImage visiblePlot() const;
    // Paints frame, axes, plot and (when sweeping) the cursor, clipped to `area`.
    void paint(QPainter& painter, const QRect& area) const;
    // What changed on screen since the last call, in widget coordinates: a rectangle to
    // repaint, or (scrolling) the plot moved left by `shifted` columns with the newest ones
    // at its right edge. One of the two, or neither.
    struct Change {
        QRect repaint;
        int shifted = 0;
    };
    Change takeChange();

private:
    void layout();
    void renderChrome();
    void advance();

    QSize widgetSize_;
    Axes axes_;
    QRect plotRect_;
    QImage store_;
    QImage chrome_;
    // The bottom line of store_: the image is never shared (only deep copies leave the
    // canvas), so its pixels stay where layout() found them until the next layout().
    std::uint32_t* bottomLine_ = nullptr;
    std::ptrdiff_t lineStep_ = 0;
    int cursor_ = 0;
    // Levels of the last column written, which the next embossed column shades against.
    // They hold nothing useful after a column written in place, until recalled.
    std::vector<std::uint8_t> previous_;
    bool previousKnown_ = true;
    QRect dirty_;
    int shifted_ = 0;  // columns written while scrolling since the last takeChange()
};
