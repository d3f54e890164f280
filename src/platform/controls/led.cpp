#include "platform/controls/led.h"

#include <QPainter>

QColor Led::defaultLight() {
    return {0, 255, 0};
}  // green
QColor Led::defaultBackground() {
    return {0, 100, 0};
}  // dark green

Led::Led(QWidget* parent)
    : QWidget(parent), light_(defaultLight()), background_(defaultBackground()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
}

void Led::setLit(bool lit) {
    if (lit == lit_) return;
    lit_ = lit;
    update();
}

bool Led::isLit() const {
    return lit_;
}

void Led::setColors(QColor light, QColor background) {
    light_ = light;
    background_ = background;
    update();
}

QColor Led::lightColor() const {
    return light_;
}
QColor Led::backgroundColor() const {
    return background_;
}

QSize Led::sizeHint() const {
    return {16, 8};
}

void Led::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const QColor face = lit_ ? light_ : background_;

    // A lamp behind a sunken window: a dark rim around the face, the face itself filled
    // with the light or the background colour. The rim is drawn in a darkened face colour
    // so the lamp reads as one part, lit or dark.
    p.fillRect(r, face.darker(260));
    const QRect inner = r.adjusted(1, 1, -1, -1);
    if (inner.isValid()) {
        p.fillRect(inner, face);
        if (lit_ && inner.height() > 2) {
            // A slight glint along the top edge of a lit lamp.
            p.fillRect(QRect(inner.left(), inner.top(), inner.width(), 1), face.lighter(140));
        }
    }
}
