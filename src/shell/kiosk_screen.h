#pragma once

#include <QGraphicsView>
#include <QTimer>

class QGraphicsProxyWidget;

// The board's window as a station's whole screen: frameless and full screen, the window's
// fixed layout scaled to fit with its proportions kept and centred on a plain background.
// The layout is drawn through the view's transform, so text and controls are painted at the
// screen's size rather than enlarged from a bitmap. A visitor cannot close it (no frame, and
// the window manager's close is refused); only release() lets it go. The pointer hides after
// a few seconds without movement and shows again when it moves.
class KioskScreen : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr int kPointerIdleMs = 3000;

    // `board` must be a top-level widget without a native window; it is shown scaled here
    // and handed back by release() or when the screen goes.
    explicit KioskScreen(QWidget& board);
    ~KioskScreen() override;

    // Hands the board back and lets the screen close: the stop path's way out.
    void release();

    // The pointer timer's tick: hides the pointer.
    void pointerIdle();
    bool pointerHidden() const { return pointerHidden_; }
    QTimer& pointerTimer() { return pointerTimer_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();
    void showPointer();

    QWidget* board_;
    QGraphicsProxyWidget* proxy_ = nullptr;
    QTimer pointerTimer_;
    bool pointerHidden_ = false;
    bool released_ = false;
};
