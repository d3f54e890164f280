/*
 * Draws a four-cell seven-segment read-out with up and down buttons, and turns mouse presses, held
 * buttons and arrow keys into steps of the value. A press records the held button in pressed_,
 * steps at once and starts the repeat timer, whose first timeout shortens its own interval. Mouse
 * moves only toggle pressedInside_, which both gates repeats and picks the sunken drawing; release
 * or disabling clears both. Painting takes the clamped text from displayText and draws each
 * character's segments into the cell geometry that tests also read.
 */
#include "platform/controls/led_spinner.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

// Held-button timing: the first repeat waits repeatDelayMs, each later one repeatIntervalMs.
constexpr int repeatDelayMs = 400;
constexpr int repeatIntervalMs = 75;

// Segments a..g, as bits 0..6: a top, b upper right, c lower right, d bottom, e lower left,
// f upper left, g middle.
constexpr std::array<std::uint8_t, 10> digitSegments = {
    0b0111111,  // 0: a b c d e f
    0b0000110,  // 1: b c
    0b1011011,  // 2: a b d e g
    0b1001111,  // 3: a b c d g
    0b1100110,  // 4: b c f g
    0b1101101,  // 5: a c d f g
    0b1111101,  // 6: a c d e f g
    0b0000111,  // 7: a b c
    0b1111111,  // 8
    0b1101111,  // 9: a b c d f g
};
constexpr std::uint8_t minusSegments = 0b1000000;

// One segment as a six-sided bar along the line from (x0, y0) to (x1, y1), horizontal or
// vertical, thickness t, with pointed ends that leave a small gap at the joints.
QPolygonF segmentBar(QPointF from, QPointF to, qreal t) {
    // h is half the thickness; each end is a point at the given endpoint that widens to full
    // thickness over length h, so a bar never reaches past `from` or `to`.
    const qreal h = t / 2;
    // Equal y values mean a horizontal bar; anything else is drawn vertically along from.x, with
    // callers passing `from` above `to`.
    if (from.y() == to.y()) {
        const qreal y = from.y();
        return QPolygonF({{from.x(), y},
                          {from.x() + h, y - h},
                          {to.x() - h, y - h},
                          {to.x(), y},
                          {to.x() - h, y + h},
                          {from.x() + h, y + h}});
    }
    const qreal x = from.x();
    return QPolygonF({{x, from.y()},
                      {x + h, from.y() + h},
                      {x + h, to.y() - h},
                      {x, to.y()},
                      {x - h, to.y() - h},
                      {x - h, from.y() + h}});
}

}  // namespace

LedSpinner::LedSpinner(QWidget* parent)
    : QWidget(parent), lit_(Qt::white), inactive_(58, 58, 58), background_(12, 12, 12) {
    // Strong focus lets the arrow keys reach keyPressEvent after a click or Tab.
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt the widget paints its own background, which paintEvent does by filling the display
    // and button rects.
    setAttribute(Qt::WA_OpaquePaintEvent);
    repeatTimer_.setSingleShot(false);
    connect(&repeatTimer_, &QTimer::timeout, this, &LedSpinner::repeat);
    resize(sizeHint());
}

void LedSpinner::setRange(int min, int max) {
    min_ = min;
    // A max below min is raised to min, so the range is never inverted; value_ is left as it is,
    // even outside the new range.
    max_ = std::max(min, max);
}

int LedSpinner::minimum() const {
    return min_;
}
int LedSpinner::maximum() const {
    return max_;
}

void LedSpinner::setValue(int value) {
    // Writing the current value again neither repaints nor emits valueChanged.
    if (value == value_) return;
    value_ = value;
    update();
    emit valueChanged(value_);
}

int LedSpinner::value() const {
    return value_;
}

void LedSpinner::setColors(QColor lit, QColor inactive, QColor background) {
    lit_ = lit;
    inactive_ = inactive;
    background_ = background;
    update();
}

QColor LedSpinner::litColor() const {
    return lit_;
}
QColor LedSpinner::inactiveColor() const {
    return inactive_;
}
QColor LedSpinner::backgroundColor() const {
    return background_;
}

void LedSpinner::setAutoRepeat(bool on) {
    autoRepeat_ = on;
    // Turning repeat off while a button is held stops the timer at once; the held state itself
    // stays until release.
    if (!on) repeatTimer_.stop();
}

bool LedSpinner::autoRepeat() const {
    return autoRepeat_;
}

QTimer& LedSpinner::repeatTimer() {
    return repeatTimer_;
}

QSize LedSpinner::sizeHint() const {
    // With the constants: 2*(1+3) + 4*13 + 3*2 = 66 for the read-out, plus 15 for the buttons,
    // gives 81 wide; 2*(1+3) + 20 + 1 = 29 high.
    const int displayWidth =
        2 * (frameWidth + borderSpace) + digitCount * digitWidth + (digitCount - 1) * digitGap;
    return {displayWidth + buttonWidth, 2 * (frameWidth + borderSpace) + digitHeight + 1};
}

QSize LedSpinner::minimumSizeHint() const {
    // One pixel less, 81 x 28, still fits the digits inside their frame and spacing.
    return sizeHint() - QSize(0, 1);
}

QRect LedSpinner::displayRect() const {
    // The read-out takes everything left of the buttons, clamped at 0 so a narrow widget gets an
    // empty rect, which paintEvent skips.
    return {0, 0, std::max(0, width() - buttonWidth), height()};
}

QRect LedSpinner::digitRect(int cell) const {
    // Cell 2, for example, starts at x = 1 + 3 + 2*(13+2) = 34.
    const int x = frameWidth + borderSpace + cell * (digitWidth + digitGap);
    // Digits are centred vertically but never start above the frame: at height 29, (29 - 20) / 2 =
    // 4.
    const int y = std::max(frameWidth, (height() - digitHeight) / 2);
    return {x, y, digitWidth, digitHeight};
}

QRect LedSpinner::upButtonRect() const {
    return {width() - buttonWidth, 0, buttonWidth, height() / 2};
}

QRect LedSpinner::downButtonRect() const {
    // The down button takes the remaining rows, so at an odd height such as 29 up gets 14 and down
    // 15, and together they cover the full height.
    return {width() - buttonWidth, height() / 2, buttonWidth, height() - height() / 2};
}

QString LedSpinner::displayText() const {
    // Clamping before formatting keeps the text within four characters: 12345 shows as 9999, -1500
    // as -999.
    const int shown = std::clamp(value_, -999, 9999);
    QString text = QString::number(std::abs(shown));
    if (shown < 0) text.prepend(QLatin1Char('-'));
    // Padding goes on the left, so -7 becomes "  -7" and the minus lands in the cell before the
    // first digit.
    return text.rightJustified(digitCount, QLatin1Char(' '));
}

void LedSpinner::stepUp() {
    // The sum is taken in long long so value_ at INT_MAX cannot overflow; upClicked is emitted
    // even when the value sits at the maximum and does not change.
    if (static_cast<long long>(value_) + 1 <= max_) setValue(value_ + 1);
    emit upClicked();
}

void LedSpinner::stepDown() {
    // As stepUp, widened so value_ at INT_MIN cannot overflow; downClicked is always emitted.
    if (static_cast<long long>(value_) - 1 >= min_) setValue(value_ - 1);
    emit downClicked();
}

void LedSpinner::press(Button button) {
    if (button == Button::Up)
        stepUp();
    else if (button == Button::Down)
        stepDown();
}

void LedSpinner::repeat() {
    // The first timeout comes after repeatDelayMs; setting the interval here spaces every later
    // one repeatIntervalMs apart. While the mouse is outside the held button, repeats are skipped
    // but the timer keeps running, so moving back in resumes them.
    repeatTimer_.setInterval(repeatIntervalMs);
    if (pressed_ != Button::None && pressedInside_) press(pressed_);
}

void LedSpinner::mousePressEvent(QMouseEvent* event) {
    // Other mouse buttons go to QWidget for its default handling.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    Button hit = Button::None;
    if (upButtonRect().contains(pos))
        hit = Button::Up;
    else if (downButtonRect().contains(pos))
        hit = Button::Down;
    // A press on the read-out is ignored so it propagates to the parent.
    if (hit == Button::None) {
        event->ignore();
        return;
    }
    pressed_ = hit;
    pressedInside_ = true;
    update();
    // start(repeatDelayMs) sets the interval back to the delay, undoing the shorter interval a
    // previous hold left; the first step itself happens at once through press.
    if (autoRepeat_) repeatTimer_.start(repeatDelayMs);
    press(hit);
}

void LedSpinner::mouseMoveEvent(QMouseEvent* event) {
    // Moves matter only while a button is held; sliding onto the other button does not switch the
    // held one.
    if (pressed_ == Button::None) return;
    const QRect r = pressed_ == Button::Up ? upButtonRect() : downButtonRect();
    const bool inside = r.contains(event->position().toPoint());
    // Repaint only when the mouse crosses the held button's edge, which toggles its sunken look.
    if (inside != pressedInside_) {
        pressedInside_ = inside;
        update();
    }
}

void LedSpinner::mouseReleaseEvent(QMouseEvent* event) {
    // A release with nothing held, such as after a press on the read-out or after disabling
    // cleared the hold, goes to QWidget.
    if (event->button() != Qt::LeftButton || pressed_ == Button::None) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = Button::None;
    pressedInside_ = false;
    repeatTimer_.stop();
    update();
}

void LedSpinner::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
            stepUp();
            break;
        case Qt::Key_Down:
            stepDown();
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void LedSpinner::changeEvent(QEvent* event) {
    // Disabling mid-press drops the hold and stops repeats, since a disabled widget receives no
    // mouse release.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        pressed_ = Button::None;
        pressedInside_ = false;
        repeatTimer_.stop();
    }
    QWidget::changeEvent(event);
}

void LedSpinner::drawDigit(QPainter& p, const QRect& cell, QChar ch) const {
    std::uint8_t on = 0;
    // Any other character, such as a padding space, lights no segment, so all seven bars are drawn
    // in the inactive colour.
    if (ch == QLatin1Char('-'))
        on = minusSegments;
    else if (ch.isDigit())
        on = digitSegments[static_cast<std::size_t>(ch.digitValue())];

    const qreal w = cell.width();
    const qreal h = cell.height();
    const qreal t = 2.6;    // segment thickness
    const qreal gap = 0.7;  // free space at each joint
    // Centre lines sit half a thickness inside the cell so the bars stay within it: for 13 x 20,
    // left 1.3, right 11.7, top 1.3, bottom 18.7, mid 10.
    const qreal e = t / 2;  // the segments' centre lines lie e inside the cell
    const qreal left = e, right = w - e, top = e, bottom = h - e, mid = h / 2;

    // The array order follows the bit order of the segment masks, a at index 0 through g at 6.
    const std::array<QPolygonF, 7> bars = {
        segmentBar({left + gap, top}, {right - gap, top}, t),        // a
        segmentBar({right, top + gap}, {right, mid - gap}, t),       // b
        segmentBar({right, mid + gap}, {right, bottom - gap}, t),    // c
        segmentBar({left + gap, bottom}, {right - gap, bottom}, t),  // d
        segmentBar({left, mid + gap}, {left, bottom - gap}, t),      // e
        segmentBar({left, top + gap}, {left, mid - gap}, t),         // f
        segmentBar({left + gap, mid}, {right - gap, mid}, t),        // g
    };

    p.save();
    p.translate(cell.topLeft());
    p.setPen(Qt::NoPen);
    for (std::size_t s = 0; s < bars.size(); ++s) {
        // Bit s of the mask picks lit or inactive for bar s.
        p.setBrush((on >> s) & 1 ? lit_ : inactive_);
        p.drawPolygon(bars[s]);
    }
    p.restore();
}

void LedSpinner::drawButton(QPainter& p, const QRect& r, bool up, bool sunken) const {
    // A rect too small for the bevel and arrow draws nothing, not even the fill.
    if (r.width() <= 2 || r.height() <= 2) return;
    const QPalette& pal = palette();
    p.fillRect(r, pal.color(QPalette::Button));

    // A two-pixel bevel: light and mid-light on top and left, dark and shadow on the
    // bottom and right; swapped while the button is held.
    const QColor topLeftOuter = sunken ? pal.color(QPalette::Shadow) : pal.color(QPalette::Light);
    const QColor bottomRightOuter =
        sunken ? pal.color(QPalette::Light) : pal.color(QPalette::Shadow);
    const QColor bottomRightInner =
        sunken ? pal.color(QPalette::Button) : pal.color(QPalette::Dark);
    p.setPen(topLeftOuter);
    p.drawLine(r.topLeft(), r.topRight() - QPoint(1, 0));
    p.drawLine(r.topLeft(), r.bottomLeft() - QPoint(0, 1));
    p.setPen(bottomRightOuter);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(bottomRightInner);
    p.drawLine(r.bottomLeft() + QPoint(1, -1), r.bottomRight() - QPoint(1, 1));
    p.drawLine(r.topRight() + QPoint(-1, 1), r.bottomRight() - QPoint(1, 1));

    // The arrow: a small solid triangle in the middle, nudged by a pixel while held.
    const QColor arrow = isEnabled() ? pal.color(QPalette::ButtonText)
                                     : pal.color(QPalette::Disabled, QPalette::ButtonText);
    const int shift = sunken ? 1 : 0;
    const int cx = r.left() + (r.width() - 1) / 2 + shift;
    const int cy = r.top() + (r.height() - 1) / 2 + shift;
    // The arrow size follows the tighter side: a 15 x 14 up button gives min((15-6)/2, (14-4)/2) =
    // min(4, 5) = 4 rows, 7 pixels wide at the base.
    const int half = std::max(1, std::min((r.width() - 6) / 2, (r.height() - 4) / 2));
    const int rows = half;  // the triangle is `rows` pixel rows tall, 2*rows-1 wide at its base
    // y0 is the top row, chosen so the triangle sits centred on cy.
    const int y0 = cy - (rows - 1) / 2;
    p.setPen(arrow);
    for (int i = 0; i < rows; ++i) {
        // Row i spans i pixels to each side of cx; the up arrow puts its point at the top, and the
        // down arrow reverses the row order.
        const int row = up ? y0 + i : y0 + rows - 1 - i;
        p.drawLine(cx - i, row, cx + i, row);
    }
}

void LedSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();

    // The read-out: a sunken window with a dark face.
    const QRect display = displayRect();
    if (display.width() > 0) {
        p.fillRect(display, background_);
        // With focus, all four edges use the highlight colour; without it, dark top and left over
        // light bottom and right give the sunken look.
        const QColor shade =
            hasFocus() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Dark);
        p.setPen(shade);
        p.drawLine(display.topLeft(), display.topRight());
        p.drawLine(display.topLeft(), display.bottomLeft());
        p.setPen(hasFocus() ? shade : pal.color(QPalette::Light));
        p.drawLine(display.bottomLeft() + QPoint(1, 0), display.bottomRight());
        p.drawLine(display.topRight() + QPoint(0, 1), display.bottomRight());

        p.save();
        // Clipping inside the one-pixel frame keeps antialiased segment edges off the border
        // lines.
        p.setClipRect(display.adjusted(frameWidth, frameWidth, -frameWidth, -frameWidth));
        p.setRenderHint(QPainter::Antialiasing, true);
        const QString text = displayText();
        // displayText always returns exactly digitCount characters, so text.at(i) stays in range.
        for (int i = 0; i < digitCount; ++i) drawDigit(p, digitRect(i), text.at(i));
        p.restore();
    }

    // A held button is drawn sunken only while the mouse is still over it.
    drawButton(p, upButtonRect(), true, pressed_ == Button::Up && pressedInside_);
    drawButton(p, downButtonRect(), false, pressed_ == Button::Down && pressedInside_);
}
