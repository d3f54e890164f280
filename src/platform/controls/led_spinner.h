#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A numeric LED read-out with up and down buttons (`fftLenSpin`, `ampScaleSpin`,
// `sensitivitySpin`): four seven-segment digits of 13 x 20 pixels, 2 pixels apart, white
// lit segments and grey inactive segments on a dark background; leading zeros are blank
// and a negative number has a "-" segment in the cell before its first digit. The two
// buttons sit at the right, up above down. Designed at 81 x 29 (and 81 x 28).
//
// setValue() shows exactly the value written, inside the range or not. A press of the up
// button steps the spinner's own value by 1 when value() + 1 <= maximum() (emitting
// valueChanged) and then always emits upClicked; the down button likewise with the minimum.
// A button held down repeats. Up and Down keys act as the buttons when the spinner has focus.
//
// A value that does not fit four cells is shown clamped: above 9999 the display reads
// 9999, below -999 it reads -999; value() still returns the value written.
class LedSpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int digitCount = 4;
    static constexpr int digitWidth = 13;
    static constexpr int digitHeight = 20;
    static constexpr int digitGap = 2;
    static constexpr int borderSpace = 3;
    static constexpr int frameWidth = 1;
    static constexpr int buttonWidth = 15;

    explicit LedSpinner(QWidget* parent = nullptr);

    void setRange(int min, int max);
    int minimum() const;
    int maximum() const;

    void setValue(int value);
    int value() const;

    void setColors(QColor lit, QColor inactive, QColor background);
    QColor litColor() const;
    QColor inactiveColor() const;
    QColor backgroundColor() const;

    // A button held down repeats: first after 400 ms, then every 75 ms. On by default.
    void setAutoRepeat(bool on);
    bool autoRepeat() const;
    // The repeat timer, for tests: active only while a button is held.
    QTimer& repeatTimer();

    // Geometry, in widget coordinates, for drawing and for tests.
    QRect digitRect(int cell) const;  // cell 0 is the leftmost
    QRect upButtonRect() const;
    QRect downButtonRect() const;
    QRect displayRect() const;

    // The text the four cells show: blank cells as ' ', a minus as '-'.
    QString displayText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void upClicked();
    void downClicked();
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Button { None, Up, Down };

    void press(Button button);
    void stepUp();
    void stepDown();
    void repeat();
    void drawDigit(QPainter& p, const QRect& cell, QChar ch) const;
    void drawButton(QPainter& p, const QRect& r, bool up, bool sunken) const;

    int min_ = 0;
    int max_ = 9999;
    int value_ = 0;
    QColor lit_;
    QColor inactive_;
    QColor background_;
    bool autoRepeat_ = true;
    Button pressed_ = Button::None;  // the button held by the mouse
    bool pressedInside_ = false;     // the mouse is still over the held button
    QTimer repeatTimer_;
};
