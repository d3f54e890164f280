/*
 * Checks which messages a ServiceNotifier sends to a ManagerSocket standing in for the service
 * manager: READY=1 from ready(), WATCHDOG=1 from each heartbeat tick while the audio counter keeps
 * moving, STOPPING=1 from stopping(), and nothing at all when NOTIFY_SOCKET is unset or empty.
 * Each test sets NOTIFY_SOCKET and the watchdog variables before it constructs the notifier, then
 * calls ready() before any tick. Ticks are driven by calling beat() or by emitting the timer's
 * timeout by hand, so no test waits on real time. manager.take() returns what arrived since the
 * last call, which lets a test check each step on its own.
 */
#include <QTemporaryDir>
#include <QtTest>
#include <cstdint>
#include <vector>

#include "app/service_notify.h"
#include "support/manager_socket.h"

namespace {

// The audio thread's counter as a test moves it.
struct AudioCounter {
    // Set by the test before each tick; a heartbeat is expected only when this differs from the
    // value read at the previous tick.
    std::uint64_t value = 0;
    // Counts how often the notifier asked for the counter, so a test can prove it was never
    // consulted.
    int reads = 0;
    // The returned function captures this object by pointer, so the AudioCounter must outlive the
    // notifier; every test declares it before the notifier, which destroys it afterwards.
    ServiceNotifier::AudioProgress progress() {
        return [this] {
            ++reads;
            return value;
        };
    }
};

// The exact datagram texts the manager is expected to receive, compared as whole strings.
const QString kReady = QStringLiteral("READY=1");
const QString kWatchdog = QStringLiteral("WATCHDOG=1");
const QString kStopping = QStringLiteral("STOPPING=1");

// A null QByteArray removes the variable; an empty but non-null one would set it to empty text, so
// the two are kept apart with isNull() rather than isEmpty().
void setWatchdog(const QByteArray& usec, const QByteArray& pid) {
    if (usec.isNull())
        qunsetenv("WATCHDOG_USEC");
    else
        qputenv("WATCHDOG_USEC", usec);
    // Same rule for WATCHDOG_PID: null removes it, so a row can leave the watchdog meant for any
    // process.
    if (pid.isNull())
        qunsetenv("WATCHDOG_PID");
    else
        qputenv("WATCHDOG_PID", pid);
}

}  // namespace

class ServiceNotifyTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each row, so a variable set by one row never reaches the next.
    void cleanup() {
        qunsetenv("NOTIFY_SOCKET");
        // Empty braces build null arrays, which unsets both watchdog variables.
        setWatchdog({}, {});
    }

    // ready() must reach the manager whether its socket is a file path or an abstract name.
    void readyArrives_data() {
        QTest::addColumn<bool>("abstract");
        QTest::newRow("socket at a path") << false;
        QTest::newRow("abstract socket") << true;
    }
    // One address kind per row; the notifier must handle whichever form NOTIFY_SOCKET carries.
    void readyArrives() {
        QFETCH(bool, abstract);
        ManagerSocket manager(abstract ? ManagerSocket::Address::Abstract
                                       : ManagerSocket::Address::Path);
        QVERIFY(manager.bound());
        // The socket's own name becomes NOTIFY_SOCKET, so the notifier talks to this socket only.
        qputenv("NOTIFY_SOCKET", manager.name());
        AudioCounter audio;
        ServiceNotifier notifier(audio.progress());
        QVERIFY(notifier.managed());
        // Constructing the notifier sends nothing; READY=1 waits for ready().
        QVERIFY(manager.take().isEmpty());
        notifier.ready();
        // Exactly one message, READY=1, and no heartbeat yet.
        QCOMPARE(manager.take(), QStringList{kReady});
    }

    // "progress": the audio counter when ready() runs, then at each tick. "beats": one mark a
    // tick, W for a heartbeat sent and . for none.
    void heartbeat_data() {
        // WATCHDOG_USEC as the row gives it, in microseconds; null leaves it unset.
        QTest::addColumn<QByteArray>("watchdogUsec");
        QTest::addColumn<QByteArray>("watchdogPid");
        // Expected timer interval in milliseconds, half the watchdog time: 30000000 µs is 30 s, so
        // 15000 ms.
        QTest::addColumn<int>("interval");  // 0: the heartbeat never runs
        QTest::addColumn<bool>("watchAudio");
        QTest::addColumn<std::vector<std::uint64_t>>("progress");
        QTest::addColumn<QString>("beats");

        const QByteArray unset;
        // This process's own pid in decimal, so WATCHDOG_PID can name the running test.
        const QByteArray ours = QByteArray::number(::getpid());
        QTest::newRow("30 s watchdog, audio running: every 15 s")
            << QByteArray("30000000") << unset << 15000 << true
            << std::vector<std::uint64_t>{0, 1, 2, 3} << "WWW";
        QTest::newRow("1 s watchdog: every 500 ms") << QByteArray("1000000") << unset << 500 << true
                                                    << std::vector<std::uint64_t>{7, 9, 30} << "WW";
        QTest::newRow("a stalled audio counter holds every heartbeat back")
            << QByteArray("30000000") << unset << 15000 << true
            << std::vector<std::uint64_t>{4, 4, 4, 4} << "...";
        // Each tick compares with the tick before: 0→1 W, 1→1 ., 1→2 W, 2→2 ., 2→2 ., 2→3 W.
        QTest::newRow("audio stalls, then answers again")
            << QByteArray("30000000") << unset << 15000 << true
            << std::vector<std::uint64_t>{0, 1, 1, 2, 2, 2, 3} << "W.W..W";
        // The value at ready() is the base for the first tick: 0→5 beats, then 5→5 holds back even
        // though 5 differs from 0.
        QTest::newRow("the counter must move between ticks, not since ready")
            << QByteArray("30000000") << unset << 15000 << true
            << std::vector<std::uint64_t>{0, 5, 5} << "W.";
        // Any change counts, not only growth: 40→41 W, 41→0 W, 0→1 W.
        QTest::newRow("a counter that starts again from zero has moved")
            << QByteArray("30000000") << unset << 15000 << true
            << std::vector<std::uint64_t>{40, 41, 0, 1} << "WWW";
        // With no audio function the counter stays at 0, yet both ticks beat, so the UI loop alone
        // keeps the heartbeat.
        QTest::newRow("no audio thread to watch: the UI loop alone")
            << QByteArray("30000000") << unset << 15000 << false
            << std::vector<std::uint64_t>{0, 0, 0} << "WW";
        QTest::newRow("watchdog meant for this process")
            << QByteArray("20000000") << ours << 10000 << true << std::vector<std::uint64_t>{0, 1}
            << "W";
        // WATCHDOG_PID names another process, so no timer starts and beat() sends nothing.
        QTest::newRow("watchdog meant for another process")
            << QByteArray("20000000") << QByteArray("1") << 0 << true
            << std::vector<std::uint64_t>{0, 1, 2} << "..";
        QTest::newRow("no watchdog asked for")
            << unset << unset << 0 << true << std::vector<std::uint64_t>{0, 1, 2} << "..";
        QTest::newRow("a watchdog time that is no number")
            << QByteArray("soon") << unset << 0 << true << std::vector<std::uint64_t>{0, 1} << ".";
        // 3000 µs is 3 ms; half is 1.5 ms and the expected interval is 1 ms.
        QTest::newRow("3 ms watchdog: every 1 ms")
            << QByteArray("3000") << unset << 1 << true << std::vector<std::uint64_t>{0, 1} << "W";
        // 1000 µs halves to 0.5 ms, yet the expected interval is 1 ms, not 0, so the timer still
        // ticks.
        QTest::newRow("under 2 ms still ticks, every 1 ms")
            << QByteArray("1000") << unset << 1 << true << std::vector<std::uint64_t>{0, 1} << "W";
    }
    void heartbeat() {
        QFETCH(QByteArray, watchdogUsec);
        QFETCH(QByteArray, watchdogPid);
        QFETCH(int, interval);
        QFETCH(bool, watchAudio);
        QFETCH(std::vector<std::uint64_t>, progress);
        QFETCH(QString, beats);
        // One progress value for ready() plus one per tick, so progress is one longer than beats.
        QCOMPARE(qsizetype(progress.size()), beats.size() + 1);

        ManagerSocket manager;
        QVERIFY(manager.bound());
        qputenv("NOTIFY_SOCKET", manager.name());
        setWatchdog(watchdogUsec, watchdogPid);
        AudioCounter audio;
        // An empty function means there is no audio thread to watch.
        ServiceNotifier notifier(watchAudio ? audio.progress() : ServiceNotifier::AudioProgress{});
        // The timer must not run before ready().
        QVERIFY(!notifier.heartbeat().isActive());

        audio.value = progress[0];
        notifier.ready();
        QCOMPARE(manager.take(), QStringList{kReady});
        // ready() starts the timer only when a watchdog applies, and with half the watchdog time
        // as its interval.
        QCOMPARE(notifier.heartbeat().isActive(), interval > 0);
        if (interval > 0) QCOMPARE(notifier.heartbeat().interval(), interval);

        QString sent;
        for (std::size_t tick = 1; tick < progress.size(); ++tick) {
            audio.value = progress[tick];
            // beat() is called directly, the same handler the timer would run, so the loop needs
            // no event loop or waiting.
            notifier.beat();
            const QStringList messages = manager.take();
            // A tick sends at most one WATCHDOG=1 and nothing else.
            QVERIFY(messages.isEmpty() || messages == QStringList{kWatchdog});
            sent += messages.isEmpty() ? QLatin1Char('.') : QLatin1Char('W');
        }
        QCOMPARE(sent, beats);
    }

    // After ready, each step moves the audio counter and then: T the heartbeat's timer runs
    // out, B its tick handler is called, S shut-down tells the manager it stops.
    void stepsAfterReady_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("beating");
        QTest::newRow("the timer runs the tick") << "T" << QStringList{kWatchdog} << true;
        // B beats, S sends STOPPING=1 and stops the timer, and the later B sends nothing.
        QTest::newRow("stopping ends the heartbeat")
            << "BSB" << QStringList{kWatchdog, kStopping} << false;
        QTest::newRow("the timer after stopping sends nothing")
            << "STB" << QStringList{kStopping} << false;
    }
    void stepsAfterReady() {
        QFETCH(QString, steps);
        QFETCH(QStringList, sent);
        QFETCH(bool, beating);
        ManagerSocket manager;
        QVERIFY(manager.bound());
        qputenv("NOTIFY_SOCKET", manager.name());
        setWatchdog("30000000", {});
        AudioCounter audio;
        ServiceNotifier notifier(audio.progress());
        notifier.ready();
        QCOMPARE(manager.take(), QStringList{kReady});
        // heartbeat() gives a const reference; the cast lets the test emit the timer's timeout
        // signal itself.
        auto* timer = const_cast<QTimer*>(&notifier.heartbeat());
        for (const QChar step : steps) {
            // The counter moves before every step, so a step that stays silent does so for being
            // stopped, not for stalled audio.
            ++audio.value;
            // Emitting timeout proves the timer is wired to the tick handler.
            if (step == QLatin1Char('T'))
                QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
            else if (step == QLatin1Char('B'))
                notifier.beat();
            else
                notifier.stopping();
        }
        QCOMPARE(manager.take(), sent);
        QCOMPARE(notifier.heartbeat().isActive(), beating);
    }

    // Started by hand or from the autostart entry, the board behaves as it always has.
    void withoutAManagerNothingIsSent_data() {
        // A null array leaves NOTIFY_SOCKET unset; an empty one sets it to empty text.
        QTest::addColumn<QByteArray>("notifySocket");  // null: unset
        QTest::newRow("NOTIFY_SOCKET unset") << QByteArray();
        QTest::newRow("NOTIFY_SOCKET empty") << QByteArray("");
    }
    void withoutAManagerNothingIsSent() {
        QFETCH(QByteArray, notifySocket);
        ManagerSocket manager;
        QVERIFY(manager.bound());
        // Only the empty-text row sets the variable, so the two rows differ in exactly that.
        if (!notifySocket.isNull()) qputenv("NOTIFY_SOCKET", notifySocket);
        // A watchdog is asked for, so the silence below comes from the missing manager alone.
        setWatchdog("30000000", {});
        AudioCounter audio;
        ServiceNotifier notifier(audio.progress());
        QVERIFY(!notifier.managed());
        notifier.ready();
        QVERIFY(!notifier.heartbeat().isActive());
        audio.value = 1;
        notifier.beat();
        notifier.stopping();
        // The bound socket received nothing: no READY=1, heartbeat or STOPPING=1.
        QCOMPARE(manager.take(), QStringList{});
        // Without a manager the audio counter is never read, not even by beat().
        QCOMPARE(audio.reads, 0);
    }
};

// Runs the tests under a core application without a GUI, which the QTimer and signal invocation
// need.
QTEST_GUILESS_MAIN(ServiceNotifyTest)
#include "service_notify_test.moc"
