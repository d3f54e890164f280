/*
 * A vertical switch widget whose state is one position among count_ rest positions. Mouse presses
 * and drags, keys and wheel notches all go through setPosition, which clamps, repaints and emits
 * positionChanged only when the position really changes. positionY maps a position to a pixel row,
 * and positionAt reverses that by a nearest search. knobRect and paintEvent both build on
 * positionY, so what is drawn and what is hit-tested agree. Knob size is worked out from the
 * current widget size on every call, so nothing goes stale after a resize.
 */
#include "platform/controls/multi_switch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

MultiSwitch::MultiSwitch(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole rectangle before drawing anything else, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
}

QSize MultiSwitch::sizeHint() const {
    return {20, 101};
}
QSize MultiSwitch::minimumSizeHint() const {
    // The minimum height grows by 8 pixels per position; for example, 11 positions need 92.
    return {12, 8 * count_ + 4};
}

void MultiSwitch::setPositionCount(int count) {
    // Keeping the count at 1 or more keeps count_ - 1 non-negative for the clamp in setPosition
    // and the division in positionY.
    count = std::max(1, count);
    if (count == count_) return;
    count_ = count;
    update();
    // Only shrinking can strand the position. For example, position 4 with a new count of 3
    // becomes 2 and emits the signal; growing the count never moves it.
    if (position_ > count_ - 1) {
        position_ = count_ - 1;
        emit positionChanged(position_);
    }
}

int MultiSwitch::positionCount() const {
    return count_;
}

void MultiSwitch::setPosition(int position) {
    position = std::clamp(position, 0, count_ - 1);
    if (position == position_) return;
    position_ = position;
    update();
    emit positionChanged(position_);
}

int MultiSwitch::position() const {
    return position_;
}

// For example, a height of 101 with 2 positions gives 101 / 4 = 25, clamped to 9; with 20
// positions it gives 101 / 22 = 4, raised to 5.
int MultiSwitch::knobHeight() const {
    // 9 pixels at the design size; smaller when many positions crowd a short track.
    return std::clamp(height() / std::max(2, count_ + 2), 5, 9);
}

int MultiSwitch::knobWidth() const {
    const int w = width() - 10;  // leave room for the ticks on both sides
    // The width is rounded down to even, with a minimum of 6: width 20 gives 10, and width 21
    // gives 11, rounded to 10.
    return std::max(6, w - (w % 2 == 0 ? 0 : 1));
}

int MultiSwitch::positionY(int position) const {
    // For example, height 101 with 2 positions: margin 4 + 2 = 6, span 101 - 1 - 12 = 88, so the
    // rests sit at y 6 and 94.
    const int margin = knobHeight() / 2 + 2;
    if (count_ <= 1) return height() / 2;
    const double span = height() - 1 - 2 * margin;
    return margin + static_cast<int>(std::lround(span * position / (count_ - 1)));
}

int MultiSwitch::positionAt(int y) const {
    // A strict less-than means a point exactly between two rests picks the lower index; points
    // beyond either end pick that end.
    int best = 0;
    int bestDistance = std::abs(y - positionY(0));
    for (int i = 1; i < count_; ++i) {
        const int d = std::abs(y - positionY(i));
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QRect MultiSwitch::knobRect() const {
    const int kh = knobHeight();
    const int kw = knobWidth();
    // kh / 2 rounds down, so a 9-pixel knob covers the rest row plus 4 pixels above and 4 below.
    return {(width() - kw) / 2, positionY(position_) - kh / 2, kw, kh};
}

void MultiSwitch::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The flag is set only by a left press; a move changes the position only while the flag is set
    // and the left button is still held.
    dragging_ = true;
    setPosition(positionAt(event->position().toPoint().y()));
}

void MultiSwitch::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        setPosition(positionAt(event->position().toPoint().y()));
}

void MultiSwitch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    else
        QWidget::mouseReleaseEvent(event);
}

void MultiSwitch::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            // Up and Left move towards 0 at the top; at either end setPosition's clamp turns the
            // press into a no-op with no signal.
            setPosition(position_ - 1);
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            setPosition(position_ + 1);
            break;
        case Qt::Key_Home:
            setPosition(0);
            break;
        case Qt::Key_End:
            setPosition(count_ - 1);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    // Only handled keys are accepted; all others went to QWidget above and returned early.
    event->accept();
}

void MultiSwitch::wheelEvent(QWheelEvent* event) {
    // High-resolution wheels send fractions of 120 per event, and the remainder carries them
    // forward. Division truncates towards zero, so +200 gives one notch and keeps 80. A positive
    // delta (scrolling up) lowers the position.
    wheelRemainder_ += event->angleDelta().y();
    const int notches = wheelRemainder_ / 120;
    wheelRemainder_ -= notches * 120;
    if (notches != 0) setPosition(position_ - notches);
    event->accept();
}

void MultiSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Button));

    const int cx = width() / 2;
    const QRect knob = knobRect();

    // Ticks beside every position, on both sides of the knob's path.
    p.setPen(pal.color(QPalette::ButtonText));
    // Ticks stop 2 pixels short of the knob on each side, and each side is skipped when there is
    // no room for it.
    const int tickLeftEnd = knob.left() - 2;
    const int tickRightStart = knob.right() + 2;
    for (int i = 0; i < count_; ++i) {
        const int y = positionY(i);
        if (tickLeftEnd >= 1) p.drawLine(1, y, tickLeftEnd, y);
        if (tickRightStart <= width() - 2) p.drawLine(tickRightStart, y, width() - 2, y);
    }

    // The track: a sunken slot of four pixels down the middle.
    const int top = positionY(0) - 1;
    // The track reaches one pixel past the first and last rest rows.
    const int bottom = positionY(count_ - 1) + 1;
    const QRect slot(cx - 2, top, 4, bottom - top + 1);
    // Dark on the top and left with light on the bottom and right makes the slot look sunken; the
    // knob below reverses this to look raised.
    p.fillRect(slot.adjusted(1, 1, -1, -1), pal.color(QPalette::Shadow));
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(slot.topLeft(), slot.topRight());
    p.drawLine(slot.topLeft(), slot.bottomLeft());
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(slot.bottomLeft() + QPoint(1, 0), slot.bottomRight());
    p.drawLine(slot.topRight() + QPoint(0, 1), slot.bottomRight());

    // The knob: a raised block with a grip line across its middle.
    p.fillRect(knob, pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(knob.topLeft(), knob.topRight() - QPoint(1, 0));
    p.drawLine(knob.topLeft(), knob.bottomLeft() - QPoint(0, 1));
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(knob.bottomLeft(), knob.bottomRight());
    p.drawLine(knob.topRight(), knob.bottomRight());
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(knob.bottomLeft() + QPoint(1, -1), knob.bottomRight() - QPoint(1, 1));
    p.drawLine(knob.topRight() + QPoint(-1, 1), knob.bottomRight() - QPoint(1, 1));
    const int gy = knob.top() + knob.height() / 2;
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(knob.left() + 2, gy, knob.right() - 2, gy);

    // The focus mark is a dotted rectangle one pixel inside the widget's edge.
    if (hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
