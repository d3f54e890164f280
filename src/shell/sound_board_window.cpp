#include "shell/sound_board_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>
#include <utility>
#include <vector>

#include "board/board_model.h"
#include "platform/controls/wave_file_dialog.h"
#include "platform/displays/display_pump.h"
#include "platform/input/key_held_state.h"
#include "shell/board_binder.h"
#include "shell/kiosk_screen.h"
#include "shell/mystery_answer.h"
#include "shell/window_view.h"

#ifdef SOUNDBOARD_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

#ifndef SOUNDBOARD_DEFAULT_LIBRARY
#define SOUNDBOARD_DEFAULT_LIBRARY "/"
#endif

namespace {

// Title bar and frame of the smallest decoration we allow for: a platform that reports no
// frame must still keep the controls at 480 and below out of sight.
constexpr int kMinimumDecoration = 21;

// A box that takes typed text: a key typed there is text, never a push button.
bool takesTypedText(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return false;
}

// What a visitor does: a click, a key, a touch, a turn of the wheel.
bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TabletPress:
        case QEvent::Wheel:
            return true;
        default:
            return false;
    }
}

}  // namespace

SoundBoardWindow::SoundBoardWindow(Components components, QWidget* parent)
    : QWidget(parent),
      components_(components),
      taps_(components_.tapDebounce, components_.tapClock) {
    setObjectName(QStringLiteral("SoundBoard"));
    setWindowTitle(QStringLiteral("wavFile.Wave.FileName"));
    // A fixed frame with only a close button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // A kiosk's screen shows the window inside its own, which cannot hold a native one.
    if (!components_.kiosk) keepOffTaskBar();
    // The layout was drawn for an 8-point dialog font.
    QFont dialogFont = font();
    dialogFont.setPointSizeF(8);
    setFont(dialogFont);
    setFocusPolicy(Qt::StrongFocus);

    controls_ = WindowControls::create(*this, components_.libraryRoot.isEmpty()
                                                  ? QStringLiteral(SOUNDBOARD_DEFAULT_LIBRARY)
                                                  : components_.libraryRoot);

    FileChooser* dialog = components_.fileChooser;
    if (dialog == nullptr) {
        ownDialog_ = std::make_unique<WaveFileDialog>(this);
        dialog = ownDialog_.get();
    }
    view_ = std::make_unique<WindowView>(controls_, *dialog);
    BoardModel::Devices devices = components_.devices;
    devices.keys = components_.keys;
    // Seen before any control of the window, so that a key held for a push button is taken
    // whichever control has the focus, and any input anywhere restarts the idle wait.
    qApp->installEventFilter(this);
    board_ = std::make_unique<BoardModel>(std::move(devices), *view_, *view_,
                                          startValuesOf(controls_), this);
    displayPump_ = std::make_unique<DisplayPump>();
    if (components_.liveFeed != nullptr)
        displayPump_->add(*components_.liveFeed, controls_.liveDisplays);
    if (components_.fileFeed != nullptr)
        displayPump_->add(*components_.fileFeed, controls_.fileDisplays);
    if (!displayPump_->isEmpty()) displayPump_->start();
    bindControls(controls_, *board_, *this, taps_);

    fitWorkingHeight();
    board_->startUp();
    board_->setIdleReset(components_.idleResetSeconds);
    if (components_.kiosk) kiosk_ = std::make_unique<KioskScreen>(*this);
}

SoundBoardWindow::~SoundBoardWindow() {
    // The screen hands the window back before the window goes.
    kiosk_.reset();
    qApp->removeEventFilter(this);
}

void SoundBoardWindow::setLibraryRoot(const QString& text) {
    controls_.libraryRootBox->setText(text);
}

void SoundBoardWindow::setHardwareTriggersOn(bool on) {
    controls_.portCheckBox->setChecked(on);
}

// A tool window has no task-bar entry on most window managers; on X11 the window also says so
// itself, before it is first mapped, so that none shows it.
void SoundBoardWindow::keepOffTaskBar() {
#ifdef SOUNDBOARD_HAVE_XCB
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* connection = x11->connection();
    const auto atom = [connection](const char* name) {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return found;
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom("_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(winId()), state,
                        XCB_ATOM_ATOM, 32, 1, &skipTaskbar);
    xcb_flush(connection);
#endif
}

void SoundBoardWindow::fitWorkingHeight() {
    // The outer height, frame included, is the working height; what the window system
    // reports of the frame is known only once the window is shown.
    const int reported = isVisible() ? frameGeometry().height() - height() : 0;
    const int decoration = std::max(reported, kMinimumDecoration);
    setFixedSize(kDesignWidth, kWorkingHeight - decoration);
}

void SoundBoardWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitWorkingHeight();
    // No command button holds the focus at first, so Enter starts a live capture.
    if (focusWidget() == nullptr) setFocus(Qt::OtherFocusReason);
}

void SoundBoardWindow::setVisible(bool visible) {
    QWidget::setVisible(visible);
    // Shown inside the kiosk's screen, the window is shown when that screen is.
    if (kiosk_ && visible && !kiosk_->isVisible()) kiosk_->showFullScreen();
}

void SoundBoardWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    fitWorkingHeight();
}

void SoundBoardWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the focused command button, or else the default button "Start".
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* target = focused != nullptr ? focused : controls_.liveStartButton;
        if (target->isEnabled()) target->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SoundBoardWindow::isBoardWindow(const QWidget* window) const {
    return window == this || (kiosk_ && window == kiosk_.get()) ||
           qobject_cast<const MysteryAnswer*>(window) != nullptr;
}

bool SoundBoardWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (isUserInput(type) && board_) board_->userActivity();
    if (components_.keys == nullptr) return QWidget::eventFilter(watched, event);
    KeyHeldState& keys = *components_.keys;
    const auto* target = qobject_cast<const QWidget*>(watched);
    if (type == QEvent::WindowDeactivate && target != nullptr && isBoardWindow(target)) {
        // A key let go in another window is never reported here; the focus passing between
        // the board's own windows loses no key.
        const QWidget* next = QApplication::activeWindow();
        if (next == nullptr || next == target || !isBoardWindow(next)) keys.focusLost();
    } else if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Enter keeps its meaning: it presses the focused or the default button.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (target != nullptr && isBoardWindow(target->window()) && !enter) {
            if (type == QEvent::KeyRelease) {
                // Every release counts, even in a text box, so that no key stays held.
                keys.keyReleased(key->key(), key->isAutoRepeat());
            } else if (!takesTypedText(target->window()->focusWidget()) &&
                       keys.keyPressed(key->key(), key->isAutoRepeat())) {
                return true;  // a push button: no control acts on it besides
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SoundBoardWindow::closeEvent(QCloseEvent* event) {
    board_->shutDown();
    event->accept();
    if (kiosk_) kiosk_->release();
    emit closed();
}
