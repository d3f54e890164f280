/*
 * Drives a SoundBoardWindow with scripted touch and mouse taps and checks how many of them its tap
 * filter lets through as presses. Each data row gives a debounce, a tap stream and the expected
 * counts. tapsOf parses the stream into Taps. Rig builds a window over a temporary two-folder
 * library with a HandClock as its tap clock, and Rig::tap moves that clock before each tap so the
 * filter sees the stream's times instead of wall time. A separate test builds a TapFilter directly
 * to show that a zero or negative debounce never reads the clock.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointingDevice>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>

#include "shell/sound_board_window.h"
#include "shell/tap_filter.h"
#include "support/window_fixture.h"

using namespace std::chrono_literals;

namespace {

// A recorded stream of taps, one per word: `touch@12:cmdS0` is a touch tap on cmdS0 12 ms
// after the stream began, `mouse@300:cmdMystery` a mouse click. A stream that begins with
// `live` begins in a live capture, whose Stop shows only then.
struct Tap {
    // Set only when the kind word is exactly "touch", so "mouse" or any other kind becomes a mouse
    // click.
    bool touch = false;
    // Offset from the start of the stream; parsed with toInt, so a time that is not a number reads
    // as 0.
    int atMs = 0;
    QString button;
};

// Splits the stream on spaces and drops the `live` marker, which tapStreams handles itself. It
// then splits each word at '@' and then at ':'; "touch@29:cmdS0" gives ["touch", "29:cmdS0"], then
// ["29", "cmdS0"], and so {touch, 29, "cmdS0"}.
QList<Tap> tapsOf(const QString& stream) {
    QList<Tap> taps;
    for (const QString& word : stream.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word == QLatin1String("live")) continue;
        const QStringList kindAndRest = word.split(QLatin1Char('@'));
        // value(1) yields an empty string when the word has no '@', so the size check below
        // rejects it instead of indexing past the end.
        const QStringList timeAndButton = kindAndRest.value(1).split(QLatin1Char(':'));
        // A malformed word such as "touch@5" (one part after the ':' split) aborts the whole run
        // rather than quietly dropping a tap.
        if (kindAndRest.size() != 2 || timeAndButton.size() != 2)
            qFatal("a tap is written kind@ms:button, not %s", qPrintable(word));
        taps.append({.touch = kindAndRest[0] == QLatin1String("touch"),
                     .atMs = timeAndButton[0].toInt(),
                     .button = timeAndButton[1]});
    }
    return taps;
}

// A clock set by hand. It starts one hour after the steady_clock epoch, and Rig::tap moves it
// forward.
struct HandClock {
    std::chrono::steady_clock::time_point now{std::chrono::hours{1}};
    TapFilter::Clock function() {
        // Captures `this`, so the clock must outlive whoever holds the function; Rig declares
        // clock before window, so the window is destroyed first.
        return [this] { return now; };
    }
};

}  // namespace

// A touch screen's doubled tap on a press button is one press; taps further apart than the
// debounce, or on another button, are presses of their own, from touch and mouse alike.
class TapFilterTest : public QObject {
    Q_OBJECT

    struct Rig : FakeWindowDevices {
        // Each folder gets an empty Label.txt and sound.wav; the temporary QFile opens each file
        // for writing, which creates it empty, and closes it at the end of the statement.
        explicit Rig(std::chrono::milliseconds debounce) {
            for (const char* folder : {"Switch_1", "Switch_2"}) {
                const QString path = library.path() + QLatin1Char('/') + folder;
                QDir().mkpath(path);
                QFile(path + QStringLiteral("/Label.txt")).open(QIODevice::WriteOnly);
                QFile(path + QStringLiteral("/sound.wav")).open(QIODevice::WriteOnly);
            }
            SoundBoardWindow::Components c = components();
            c.libraryRoot = library.path() + QLatin1Char('/');
            c.tapDebounce = debounce;
            // The window's tap filter reads clock.now, so the times in a stream decide which taps
            // count.
            c.tapClock = clock.function();
            window = std::make_unique<SoundBoardWindow>(c);
            // Shown so that touch events reach it; tapStreams waits for exposure before tapping.
            window->show();
        }

        // Sets the clock to start + atMs before delivering the tap, so the filter stamps the tap
        // with its stream time. The button is found by object name, and an unknown name aborts the
        // run.
        void tap(const Tap& t, QPointingDevice* touchScreen,
                 std::chrono::steady_clock::time_point start) {
            clock.now = start + std::chrono::milliseconds{t.atMs};
            auto* button = window->findChild<QPushButton*>(t.button);
            if (button == nullptr) qFatal("no button named %s", qPrintable(t.button));
            const QPoint centre = button->rect().center();
            if (t.touch) {
                // The touch is sent to the window, so the button's centre is mapped into window
                // coordinates; a mouse click goes to the button in its own coordinates.
                const QPoint at = button->mapTo(window.get(), centre);
                QTest::touchEvent(window.get(), touchScreen).press(0, at, window.get());
                QTest::touchEvent(window.get(), touchScreen).release(0, at, window.get());
                // Handles the events the touch leads to while the clock still shows this tap's
                // time, before the next tap moves it.
                QCoreApplication::processEvents();
            } else {
                QTest::mouseClick(button, Qt::LeftButton, {}, centre);
            }
        }

        // What the board did: sounds started (categories), games drawn by the button, live
        // captures stopped.
        QString acted() const {
            // Counts wavOut.start calls as starts, random reseeds as games drawn and WaveIn.stop
            // calls as stops.
            return QStringLiteral("starts=%1 games=%2 stops=%3")
                .arg(log.calls.count(QStringLiteral("wavOut.start")))
                .arg(random.reseeds())
                .arg(log.calls.count(QStringLiteral("WaveIn.stop")));
        }

        QTemporaryDir library;
        HandClock clock;
        std::unique_ptr<SoundBoardWindow> window;
    };

private slots:
    // Created once for all rows, because QTest::touchEvent needs a touch device.
    void initTestCase() { touchScreen_ = QTest::createTouchDevice(); }

    // With a 30 ms debounce, a copy 29 ms after the last tap is swallowed and one 30 ms after
    // counts, so a tap counts only when the gap is at least the debounce.
    void tapStreams_data() {
        QTest::addColumn<int>("debounceMs");
        QTest::addColumn<QString>("stream");
        QTest::addColumn<QString>("acted");

        QTest::newRow("one touch tap") << 30 << "touch@0:cmdS0"
                                       << "starts=1 games=0 stops=0";
        QTest::newRow("a touch tap delivered twice") << 30 << "touch@0:cmdS0 touch@6:cmdS0"
                                                     << "starts=1 games=0 stops=0";
        QTest::newRow("the copy just inside the debounce") << 30 << "touch@0:cmdS0 touch@29:cmdS0"
                                                           << "starts=1 games=0 stops=0";
        QTest::newRow("the copy at the debounce is a press") << 30 << "touch@0:cmdS0 touch@30:cmdS0"
                                                             << "starts=2 games=0 stops=0";
        // At 40 ms the gap to the first tap is 40 ms, yet the tap is still swallowed: the gap is
        // measured from the last tap seen, not from the last accepted press.
        QTest::newRow("a burst of copies, each within the debounce of the last")
            << 30 << "touch@0:cmdS0 touch@20:cmdS0 touch@40:cmdS0 touch@60:cmdS0"
            << "starts=1 games=0 stops=0";
        QTest::newRow("two taps by hand") << 30 << "touch@0:cmdS0 touch@180:cmdS0"
                                          << "starts=2 games=0 stops=0";
        QTest::newRow("a doubled tap, then a tap by hand")
            << 30 << "touch@0:cmdS0 touch@5:cmdS0 touch@400:cmdS0"
            << "starts=2 games=0 stops=0";
        // A tap on another button counts even 5 ms later, so the debounce applies per button.
        QTest::newRow("two buttons tapped together") << 30 << "touch@0:cmdS0 touch@5:cmdS1"
                                                     << "starts=2 games=0 stops=0";
        QTest::newRow("a mouse double-click by a person") << 30 << "mouse@0:cmdS0 mouse@120:cmdS0"
                                                          << "starts=2 games=0 stops=0";
        QTest::newRow("mouse clicks doubled by the screen's driver")
            << 30 << "mouse@0:cmdS1 mouse@4:cmdS1"
            << "starts=1 games=0 stops=0";
        // Touch and mouse share one filter, so a mouse click 7 ms after a touch on the same button
        // is a copy.
        QTest::newRow("a touch copy arriving as a mouse click")
            << 30 << "touch@0:cmdS0 mouse@7:cmdS0"
            << "starts=1 games=0 stops=0";
        // A Mystery press both starts a sound and draws a game, so one press gives one start and
        // one game.
        QTest::newRow("Mystery tapped twice") << 30 << "touch@0:cmdMystery touch@9:cmdMystery"
                                              << "starts=1 games=1 stops=0";
        QTest::newRow("Mystery tapped again by hand")
            << 30 << "touch@0:cmdMystery touch@500:cmdMystery"
            << "starts=2 games=2 stops=0";
        // The leading `live` starts a capture first, so Stop is there to tap; with a 30 ms
        // debounce the tap 3 ms later is dropped.
        QTest::newRow("live Stop tapped twice") << 30 << "live touch@500:btnStop touch@503:btnStop"
                                                << "starts=0 games=0 stops=1";
        QTest::newRow("live Stop tapped twice, no debounce")
            << 0 << "live touch@500:btnStop touch@503:btnStop"
            << "starts=0 games=0 stops=2";
        // With an 80 ms debounce, the tap at 50 ms is swallowed and the one at 200 ms counts,
        // giving 2 starts.
        QTest::newRow("a longer debounce") << 80 << "touch@0:cmdS0 touch@50:cmdS0 touch@200:cmdS0"
                                           << "starts=2 games=0 stops=0";
        // Even two taps at the same instant both count when the debounce is 0.
        QTest::newRow("no debounce takes every tap")
            << 0 << "touch@0:cmdS0 touch@0:cmdS0 mouse@1:cmdS0"
            << "starts=3 games=0 stops=0";
    }

    void tapStreams() {
        QFETCH(int, debounceMs);
        QFETCH(QString, stream);
        Rig rig(std::chrono::milliseconds{debounceMs});
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        // Only a stream beginning "live " starts a capture, after exposure and before any tap.
        if (stream.startsWith(QLatin1String("live "))) rig.window->board().liveStart();
        // Tap times are offsets from the hand clock's value here, not from zero.
        const auto start = rig.clock.now;
        for (const Tap& t : tapsOf(stream)) rig.tap(t, touchScreen_, start);
        QTEST(rig.acted(), "acted");
    }

    // Without a debounce no time is asked for and every tap is a press, even at one instant.
    void withoutADebounceEveryTapCounts_data() {
        QTest::addColumn<int>("debounceMs");
        QTest::newRow("zero") << 0;
        QTest::newRow("below zero") << -20;
    }

    // A counting clock shows that tapped() never asks for the time when the debounce is at most
    // zero. debounce() reports 0 ms even for -20, and a default-built TapFilter also passes every
    // tap.
    void withoutADebounceEveryTapCounts() {
        QFETCH(int, debounceMs);
        int asked = 0;
        TapFilter taps(std::chrono::milliseconds{debounceMs}, [&asked] {
            ++asked;
            return std::chrono::steady_clock::time_point{};
        });
        // A bare QObject serves as the button, since tapped() takes any QObject pointer.
        QObject button;
        QVERIFY(taps.tapped(&button));
        QVERIFY(taps.tapped(&button));
        QCOMPARE(asked, 0);
        QCOMPARE(taps.debounce(), 0ms);
        QVERIFY(TapFilter().tapped(&button));
    }

private:
    // Null until initTestCase runs.
    QPointingDevice* touchScreen_ = nullptr;
};

QTEST_MAIN(TapFilterTest)
#include "tap_filter_test.moc"
