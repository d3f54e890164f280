/*
 * A rotary knob widget holding an integer value in min_ .. max_. Every input path reaches
 * setValue, directly or through stepBy, which clamps, repaints and emits valueChanged only when
 * the value really changes. angleForValue maps the value linearly onto a 300-degree sweep centred
 * on straight up, and paintEvent draws the pointer from it. Mouse drags go the other way: pointer
 * angle changes become value changes, summed in the unrounded dragValue_ so that slow drags are
 * not lost to rounding. Step sizes are derived from the range until they are set explicitly.
 */
#include "platform/controls/wheel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// 150 degrees, so the sweep runs from -150 to +150 about straight up.
constexpr double halfSweep = Wheel::sweepDegrees / 2;
constexpr double dragDeadRadius = 3.0;  // pointer this close to the centre gives no angle

double toRadians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

}  // namespace

Wheel::Wheel(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    resize(sizeHint());
}

QSize Wheel::sizeHint() const {
    return {60, 60};
}
QSize Wheel::minimumSizeHint() const {
    // The knob, a 3-pixel gap and a tick on each side, plus 2: 2 * (12 + 3 + 7) + 2 = 46.
    const int d = 2 * (knobRadius + 3 + tickSize) + 2;
    return {d, d};
}

void Wheel::setRange(int min, int max) {
    min_ = min;
    max_ = std::max(min, max);
    // The pointer's angle depends on the range even when the value stays the same, so the widget
    // repaints here; setValue below may return early without repainting.
    update();
    setValue(value_);
}

int Wheel::minimum() const {
    return min_;
}
int Wheel::maximum() const {
    return max_;
}

void Wheel::setValue(int value) {
    value = std::clamp(value, min_, max_);
    if (value == value_) return;
    value_ = value;
    update();
    emit valueChanged(value_);
}

int Wheel::value() const {
    return value_;
}

void Wheel::setSingleStep(int step) {
    // Once set, a step is always above 0, so singleStep() stops following the range.
    singleStep_ = std::max(1, step);
}
void Wheel::setPageStep(int step) {
    pageStep_ = std::max(1, step);
}

int Wheel::singleStep() const {
    if (singleStep_ > 0) return singleStep_;
    // The subtraction is done in long long so a range as wide as the whole int type cannot
    // overflow. For example, 0 .. 32768 gives 512, and a span of 10 gives 0, raised to 1.
    const long long span = static_cast<long long>(max_) - min_;
    return static_cast<int>(std::max(1LL, span / 64));
}

int Wheel::pageStep() const {
    if (pageStep_ > 0) return pageStep_;
    const long long span = static_cast<long long>(max_) - min_;
    return static_cast<int>(std::max(1LL, span / 8));
}

void Wheel::stepBy(long long delta) {
    // The sum is taken in long long, so a value near the int limits plus a large step cannot
    // overflow before the clamp.
    const long long target = std::clamp(static_cast<long long>(value_) + delta,
                                        static_cast<long long>(min_), static_cast<long long>(max_));
    setValue(static_cast<int>(target));
}

QPointF Wheel::knobCenter() const {
    return {width() / 2.0, height() / 2.0};
}

double Wheel::angleForValue(int value) const {
    const double span = static_cast<double>(max_) - min_;
    // A zero span puts every value at the minimum angle. Otherwise, for 0 .. 32768, the value
    // 16384 gives a fraction of 0.5 and an angle of 0, straight up.
    const double fraction = span > 0 ? (static_cast<double>(value) - min_) / span : 0.0;
    return -halfSweep + std::clamp(fraction, 0.0, 1.0) * sweepDegrees;
}

double Wheel::pointerAngle(QPointF pos) const {
    const QPointF d = pos - knobCenter();
    // Clockwise from straight up; screen y grows downwards.
    return std::atan2(d.x(), -d.y()) * 180.0 / std::numbers::pi;
}

void Wheel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press only records where the turn starts; the knob does not jump to the pointer, and it
    // moves only as the pointer then turns.
    dragging_ = true;
    dragAngle_ = pointerAngle(event->position());
    dragValue_ = value_;
}

void Wheel::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPointF pos = event->position();
    const QPointF d = pos - knobCenter();
    if (std::hypot(d.x(), d.y()) < dragDeadRadius)
        return;  // no usable angle at the very centre; wait for the pointer to leave it
    const double angle = pointerAngle(pos);
    // For example, a move from 170 to -170 gives -340, which is corrected to +20.
    double delta = angle - dragAngle_;
    // The shorter way round: a drag across straight down is a small turn, not a jump.
    if (delta > 180.0)
        delta -= 360.0;
    else if (delta < -180.0)
        delta += 360.0;
    // The angle is stored on every move, so each delta is small and the deltas add up to the total
    // turn.
    dragAngle_ = angle;
    const double span = static_cast<double>(max_) - min_;
    // For example, 30 degrees on 0 .. 32768 adds 3276.8. Clamping the unrounded value means a drag
    // past an end responds at once when it reverses, with no excess turn to undo.
    dragValue_ = std::clamp(dragValue_ + delta / sweepDegrees * span, static_cast<double>(min_),
                            static_cast<double>(max_));
    // The value is emitted only when the rounded result changes.
    setValue(static_cast<int>(std::lround(dragValue_)));
}

void Wheel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    else
        QWidget::mouseReleaseEvent(event);
}

void Wheel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Right:
            stepBy(singleStep());
            break;
        case Qt::Key_Down:
        case Qt::Key_Left:
            // The step is negated in long long, so the negation itself cannot overflow.
            stepBy(-static_cast<long long>(singleStep()));
            break;
        case Qt::Key_PageUp:
            stepBy(pageStep());
            break;
        case Qt::Key_PageDown:
            stepBy(-static_cast<long long>(pageStep()));
            break;
        case Qt::Key_Home:
            setValue(min_);
            break;
        case Qt::Key_End:
            setValue(max_);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void Wheel::wheelEvent(QWheelEvent* event) {
    wheelRemainder_ += event->angleDelta().y();
    const int notches = wheelRemainder_ / 120;
    wheelRemainder_ -= notches * 120;
    // Unlike the switch, scrolling up raises the value; notches times the step is computed in long
    // long.
    if (notches != 0) stepBy(static_cast<long long>(notches) * singleStep());
    event->accept();
}

void Wheel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPalette& pal = palette();
    const QPointF c = knobCenter();
    const double r = knobRadius;

    // The scale: black ticks from just outside the knob outwards ("origin inner"); every
    // fifth tick at the full size, the others shorter and thinner.
    const double inner = r + 3.0;
    for (int i = 0; i < tickCount; ++i) {
        const bool major = i % 5 == 0;
        // Ticks sit every 30 degrees from -150; i = 0, 5 and 10 are the major ticks at -150, 0 and
        // +150. Minor ticks are 4 pixels long.
        const double a = toRadians(-halfSweep + sweepDegrees * i / (tickCount - 1));
        const double len = major ? tickSize : tickSize * 4.0 / 7.0;
        // The direction (sin a, -cos a) uses the same clockwise-from-up convention as
        // pointerAngle.
        const QPointF dir(std::sin(a), -std::cos(a));
        p.setPen(QPen(Qt::black, major ? 2.0 : 1.5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(c + dir * inner, c + dir * (inner + len));
    }

    // The knob: a shaded dome with a dark rim.
    QRadialGradient dome(c - QPointF(r * 0.35, r * 0.4), r * 1.6);
    const QColor face = pal.color(QPalette::Button);
    // The gradient's centre is offset up and to the left, so the dome looks lit from the top left
    // and darkens towards the lower-right rim.
    dome.setColorAt(0.0, face.lighter(125));
    dome.setColorAt(0.5, face.darker(108));
    dome.setColorAt(1.0, face.darker(165));
    p.setBrush(dome);
    p.setPen(QPen(face.darker(260), 1.0));
    // The radius is 0.5 less than the knob's so that the 1-pixel antialiased rim stays inside
    // knobRadius.
    p.drawEllipse(c, r - 0.5, r - 0.5);

    // The pointer: a dark line from near the centre to near the rim.
    const double a = toRadians(angleForValue(value_));
    const QPointF dir(std::sin(a), -std::cos(a));
    p.setPen(
        QPen(isEnabled() ? QColor(20, 20, 20) : pal.color(QPalette::Disabled, QPalette::ButtonText),
             2.0, Qt::SolidLine, Qt::RoundCap));
    // The pointer runs from a quarter of the radius to 3 pixels inside the rim; a disabled knob
    // uses the palette's disabled text colour.
    p.drawLine(c + dir * (r * 0.25), c + dir * (r - 3.0));

    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(pal.color(QPalette::Highlight), 1.0, Qt::DotLine));
        // The focus ring at r + 1.5 sits between the knob and the ticks, which start at r + 3.
        p.drawEllipse(c, r + 1.5, r + 1.5);
    }
}
