#pragma once

#include <QWidget>

// The volume knob (`ctrlVolume`): a round knob of radius 12 inside a black tick scale of
// 11 ticks over a 300 degree sweep (minimum at the lower left, maximum at the lower right),
// every fifth tick (0, 5, 10) enlarged to the full tick size of 7; the scale starts just
// outside the knob. No bevel. Designed at 60 x 60.
//
// Dragging with the mouse turns the knob: the value follows the change of the pointer's
// angle around the centre, 300 degrees for the whole range, stopping at the ends. The
// scroll wheel steps by singleStep() per notch; with focus, the arrow keys step by
// singleStep(), Page Up and Page Down by pageStep(), Home and End go to the ends.
// valueChanged follows every change of the value and never a call that leaves it.
class Wheel : public QWidget {
    Q_OBJECT
public:
    static constexpr double sweepDegrees = 300.0;
    static constexpr int tickCount = 11;
    static constexpr int tickSize = 7;
    static constexpr int knobRadius = 12;

    explicit Wheel(QWidget* parent = nullptr);

    // The value is clamped into the new range (emitting valueChanged if it moves).
    void setRange(int min, int max);
    int minimum() const;
    int maximum() const;

    // Clamped to the range.
    void setValue(int value);
    int value() const;

    // Step sizes; by default 1/64 and 1/8 of the range (512 and 4096 for 0 to 32768).
    // Both follow setRange until set explicitly.
    void setSingleStep(int step);
    int singleStep() const;
    void setPageStep(int step);
    int pageStep() const;

    // The knob's pointer angle for a value, in degrees clockwise from straight up,
    // -150 at the minimum to +150 at the maximum.
    double angleForValue(int value) const;
    QPointF knobCenter() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double pointerAngle(QPointF pos) const;  // degrees clockwise from up, -180 .. 180
    void stepBy(long long delta);

    int min_ = 0;
    int max_ = 32768;
    int value_ = 0;
    int singleStep_ = 0;  // 0: derived from the range
    int pageStep_ = 0;    // 0: derived from the range
    bool dragging_ = false;
    double dragAngle_ = 0;  // pointer angle at the last drag event
    double dragValue_ = 0;  // unrounded value that the drag has reached
    int wheelRemainder_ = 0;
};
