#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

// Helpers for tests that read the pixels a control draws.
namespace controls_test {

inline QImage render(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline bool isNearWhite(QRgb c) {
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}

// The number of pixels inside r that satisfy pred.
template <typename Pred>
int countPixels(const QImage& img, const QRect& r, Pred pred) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (pred(img.pixel(x, y))) ++n;
    return n;
}

}  // namespace controls_test
