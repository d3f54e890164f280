#pragma once

#include <QWidget>

// A vertical multi-position switch (`paletteSwitch`): a slider knob on a track that rests
// at one of N positions, counted from 0 at the top, with a tick beside each position on a
// button-face background. Designed at 20 x 101.
//
// A mouse press (and a drag) moves the knob to the nearest position; with focus, the Up and
// Down keys move it one position (Home and End to the ends); the scroll wheel moves it one
// position per notch, up towards 0. positionChanged follows every change of the position,
// from the user or from setPosition / setPositionCount, and never a call that leaves it.
class MultiSwitch : public QWidget {
    Q_OBJECT
public:
    explicit MultiSwitch(QWidget* parent = nullptr);

    // At least 1; a position beyond the new last one is moved to the last one.
    void setPositionCount(int count);
    int positionCount() const;

    // Clamped to 0 .. positionCount() - 1.
    void setPosition(int position);
    int position() const;

    // The vertical centre of a position's knob rest, in widget coordinates.
    int positionY(int position) const;
    // The position nearest to a vertical widget coordinate.
    int positionAt(int y) const;
    QRect knobRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void positionChanged(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int knobHeight() const;
    int knobWidth() const;

    int count_ = 2;
    int position_ = 0;
    bool dragging_ = false;
    int wheelRemainder_ = 0;
};
