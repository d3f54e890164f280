#include "platform/controls/panel.h"

#include <QPainter>

Panel::Panel(QWidget* parent) : QFrame(parent) {
    // The frame style only sets the frame width (and so contentsRect()); the painting is
    // our own, so it looks the same in every widget style.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(borderWidth);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect outer = rect();
    if (outer.isEmpty()) return;

    // The single border.
    p.setPen(pal.color(QPalette::Shadow));
    p.drawRect(outer.adjusted(0, 0, -1, -1));  // a 1-pixel pen covers one pixel more

    // The raised outer bevel just inside it: light on the top and left, dark on the
    // bottom and right.
    const QRect bevel = outer.adjusted(1, 1, -1, -1);
    if (bevel.width() < 1 || bevel.height() < 1) return;
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(bevel.topLeft(), bevel.topRight());
    p.drawLine(bevel.topLeft(), bevel.bottomLeft());
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(bevel.bottomLeft() + QPoint(1, 0), bevel.bottomRight());
    p.drawLine(bevel.topRight() + QPoint(0, 1), bevel.bottomRight());
}
