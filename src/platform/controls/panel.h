#pragma once

#include <QFrame>

// A container (`soundBoardPanel`): a single dark border line around a raised bevel, on the
// window's background. Children are placed at absolute positions relative to the panel
// and move with it.
class Panel : public QFrame {
    Q_OBJECT
public:
    static constexpr int borderWidth = 2;  // the single border plus the one-pixel bevel

    explicit Panel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
