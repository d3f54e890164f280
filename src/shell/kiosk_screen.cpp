#include "shell/kiosk_screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGuiApplication>

KioskScreen::KioskScreen(QWidget& board) : board_(&board) {
    setObjectName(QStringLiteral("kioskScreen"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(board.windowTitle());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignCenter);
    setBackgroundBrush(Qt::black);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
    // Every control repaints on its own; a full update keeps the scaled edges clean.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);

    auto* scene = new QGraphicsScene(this);
    setScene(scene);
    proxy_ = scene->addWidget(&board, Qt::Widget);
    // Inside the scene the board is a plain item: no frame of its own drawn around it.
    proxy_->setWindowFlags(Qt::Widget);
    proxy_->setFocus();

    pointerTimer_.setObjectName(QStringLiteral("pointerTimer"));
    pointerTimer_.setSingleShot(true);
    pointerTimer_.setInterval(kPointerIdleMs);
    connect(&pointerTimer_, &QTimer::timeout, this, &KioskScreen::pointerIdle);
    pointerTimer_.start();
    qApp->installEventFilter(this);
}

KioskScreen::~KioskScreen() {
    qApp->removeEventFilter(this);
    showPointer();
    // The board is the caller's: the proxy must not take it down with the scene.
    if (proxy_ != nullptr) proxy_->setWidget(nullptr);
}

void KioskScreen::release() {
    released_ = true;
    pointerTimer_.stop();
    showPointer();
    close();
}

void KioskScreen::pointerIdle() {
    if (pointerHidden_) return;
    pointerHidden_ = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

void KioskScreen::showPointer() {
    if (!pointerHidden_) return;
    pointerHidden_ = false;
    QGuiApplication::restoreOverrideCursor();
}

void KioskScreen::closeEvent(QCloseEvent* event) {
    // The window manager's close, Alt+F4 or a stray close(): a visitor never leaves the board.
    if (released_) {
        event->accept();
    } else {
        event->ignore();
    }
}

void KioskScreen::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    fit();
}

void KioskScreen::fit() {
    if (proxy_ == nullptr) return;
    const QRectF layout = proxy_->sceneBoundingRect();
    scene()->setSceneRect(layout);
    fitInView(layout, Qt::KeepAspectRatio);
}

bool KioskScreen::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!released_ && (type == QEvent::MouseMove || type == QEvent::HoverMove ||
                       type == QEvent::TouchBegin || type == QEvent::MouseButtonPress)) {
        showPointer();
        pointerTimer_.start();
    }
    if (watched == board_ && type == QEvent::Resize) fit();
    return QGraphicsView::eventFilter(watched, event);
}
