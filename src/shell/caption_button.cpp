/*
 * Paints a push button whose caption wraps. The style draws the button with its text removed, and
 * the caption is then drawn centred and word-wrapped over the contents area, in the largest font
 * that fits.
 */
#include "shell/caption_button.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// The largest font, down to a floor, in which the caption fits the button's face.
QFont fittingFont(QFont font, const QRect& area, const QString& caption) {
    constexpr qreal kSmallestPoint = 6.0;
    // Steps down in half points from the widget's size: from 8 it tries 8, 7.5, 7 and 6.5. The
    // loop never tries 6 itself, so a caption that fits none of these gets 6 points even if it
    // overflows.
    for (qreal size = font.pointSizeF(); size > kSmallestPoint; size -= 0.5) {
        font.setPointSizeF(size);
        const QRect needed =
            QFontMetrics(font).boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, caption);
        if (area.contains(needed)) return font;
    }
    font.setPointSizeF(kSmallestPoint);
    return font;
}

}  // namespace

void CaptionButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The text is cleared so that the style paints only the face and frame; the caption is painted
    // by hand below.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect area =
        style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(1, 0, -1, 0);
    painter.setFont(fittingFont(font(), area, caption));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, caption);
}
