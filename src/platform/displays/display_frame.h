#pragma once

#include <QColor>
#include <QRect>

class QImage;
class QPainter;

// The chrome shared by the analysis displays: a raised outer bevel, a border of width 2,
// a lowered inner bevel and a border space of 1 around a dark plotting area.
namespace display_frame {

constexpr int kBevelWidth = 1;
constexpr int kBorderWidth = 2;
constexpr int kBorderSpace = 1;
// Distance from the widget edge to the plotting area.
constexpr int kInset = 2 * kBevelWidth + kBorderWidth + kBorderSpace;

QColor background();
QColor axisText();
QColor gridLine();
QColor inactive();

// The area inside the bevels of a widget of the given size.
QRect innerRect(QSize widgetSize);
void drawBevel(QPainter& painter, QSize widgetSize);

// Copies the parts of `area` outside `plot` from the chrome image (as large as the widget):
// the plot is drawn by its owner, so its pixels are not copied twice.
void drawAround(QPainter& painter, const QImage& chrome, const QRect& area, const QRect& plot);

}  // namespace display_frame
