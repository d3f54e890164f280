#pragma once

#include <QPushButton>

// A command button whose caption wraps onto several lines, as category labels need in the
// small grid buttons.
class CaptionButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
