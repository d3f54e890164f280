/*
 * Supplies the colours and geometry of the shared display chrome and paints it: a grey frame with
 * a raised bevel outside, a lowered bevel inside and dark fill within. drawAround copies that
 * chrome from a prepared image onto only the parts of a repaint area that lie outside the plot.
 */
#include "platform/displays/display_frame.h"

#include <QImage>
#include <QPainter>

namespace display_frame {

QColor background() {
    return QColor(12, 14, 18);
}
QColor axisText() {
    return QColor(200, 204, 210);
}
QColor gridLine() {
    return QColor(58, 64, 72);
}
QColor inactive() {
    return QColor(128, 128, 128);
}

QRect innerRect(QSize widgetSize) {
    // kInset is 2*1 + 2 + 1 = 5, so a 617 by 241 widget gets a plot area at (5, 5), 607 by 231.
    return QRect(QPoint(0, 0), widgetSize).adjusted(kInset, kInset, -kInset, -kInset);
}

namespace {

// One bevel ring `width` pixels wide; raised lights the top-left edges, lowered the
// bottom-right ones.
void bevelRing(QPainter& painter, QRect outer, int width, bool raised) {
    const QColor light(224, 224, 224);
    const QColor dark(96, 96, 96);
    const QColor& topLeft = raised ? light : dark;
    const QColor& bottomRight = raised ? dark : light;
    for (int i = 0; i < width; ++i) {
        // Each pass steps one pixel inward, so a ring covers the outer `width` pixels of `outer`.
        const QRect r = outer.adjusted(i, i, -i, -i);
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
}

}  // namespace

void drawBevel(QPainter& painter, QSize widgetSize) {
    const QRect all(QPoint(0, 0), widgetSize);
    // A widget too small for the insets on both sides gets only the dark background.
    if (all.width() < 2 * kInset || all.height() < 2 * kInset) {
        painter.fillRect(all, background());
        return;
    }
    painter.fillRect(all, QColor(192, 192, 192));
    bevelRing(painter, all, kBevelWidth, true);
    const int in = kBevelWidth + kBorderWidth;
    const QRect inner = all.adjusted(in, in, -in, -in);
    bevelRing(painter, inner, kBevelWidth, false);
    // The lowered bevel sits 3 pixels in, and the dark fill starts at 4, one pixel outside the
    // plot area at kInset; that pixel is the border space.
    const int space = in + kBevelWidth;
    painter.fillRect(all.adjusted(space, space, -space, -space), background());
}

void drawAround(QPainter& painter, const QImage& chrome, const QRect& area, const QRect& plot) {
    // Clipping to the image keeps the copy in bounds; an area that misses the plot is copied
    // whole.
    const QRect all = area.intersected(chrome.rect());
    if (all.isEmpty()) return;
    const QRect inner = all.intersected(plot);
    if (inner.isEmpty()) {
        painter.drawImage(all.topLeft(), chrome, all);
        return;
    }
    // Bands above and below the plot, full width; left and right of it, plot height.
    const QRect parts[] = {
        QRect(QPoint(all.left(), all.top()), QPoint(all.right(), inner.top() - 1)),
        QRect(QPoint(all.left(), inner.bottom() + 1), QPoint(all.right(), all.bottom())),
        QRect(QPoint(all.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())),
        QRect(QPoint(inner.right() + 1, inner.top()), QPoint(all.right(), inner.bottom())),
    };
    // A band is invalid where the plot reaches that edge of the area, and is skipped.
    for (const QRect& r : parts)
        if (r.isValid()) painter.drawImage(r.topLeft(), chrome, r);
}

}  // namespace display_frame
