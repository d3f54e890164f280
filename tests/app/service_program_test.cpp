// The real program as a service manager sees it: started with a notify socket and a watchdog
// on a headless display, it says it is ready once its window is up, beats at half the watchdog
// time while its loops run, falls silent while it is stopped, and says it is stopping and exits
// 0 on SIGTERM. The test waits on the socket with deadlines; nothing here sleeps.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "support/manager_socket.h"

namespace {

// The watchdog time the test asks for: a heartbeat every 1.5 s, long enough that a loaded test
// machine keeps its gaps within the bounds below, and many times the audio thread's tick.
constexpr int kWatchdogMs = 3000;
constexpr int kBeatMs = kWatchdogMs / 2;

}  // namespace

class ServiceProgramTest : public QObject {
    Q_OBJECT

private slots:
    void theManagerHearsTheProgram() {
        QVERIFY2(qEnvironmentVariableIsSet("SOUNDBOARD_HEADLESS_DISPLAY"),
                 "run through scripts/headless-display");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        ManagerSocket manager;
        QVERIFY(manager.bound());

        // No settings file of the machine's or the user's reaches the program.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("WATCHDOG_PID"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.filePath(QStringLiteral("xdg")));
        environment.insert(QStringLiteral("NOTIFY_SOCKET"), QString::fromLocal8Bit(manager.name()));
        environment.insert(QStringLiteral("WATCHDOG_USEC"), QString::number(kWatchdogMs * 1000));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(SOUNDBOARD_PROGRAM), {});
        QVERIFY(program.waitForStarted(10000));
        const auto pid = static_cast<pid_t>(program.processId());
        const auto stopProgram = qScopeGuard([&program, pid] {
            if (program.state() == QProcess::NotRunning) return;
            ::kill(pid, SIGCONT);
            program.kill();
            program.waitForFinished(10000);
        });

        // Ready, from the program itself, with its window shown.
        const auto ready = manager.next(30000);
        QVERIFY2(ready.has_value(), "no READY=1 within 30 s");
        QCOMPARE(ready->text, QStringLiteral("READY=1"));
        QCOMPARE(ready->sender, pid);
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                 QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(pid)});
        QVERIFY(search.waitForFinished(20000));
        QCOMPARE(search.exitCode(), 0);

        // Heartbeats at half the watchdog time, each one of them: a beat held back would leave
        // a gap of a whole watchdog time.
        QElapsedTimer clock;
        clock.start();
        qint64 last = -1;
        for (int beat = 0; beat < 3; ++beat) {
            const auto m = manager.next(2 * kWatchdogMs);
            QVERIFY2(m.has_value(), "the heartbeat stopped");
            QCOMPARE(m->text, QStringLiteral("WATCHDOG=1"));
            const qint64 now = clock.elapsed();
            if (last >= 0) {
                const qint64 gap = now - last;
                qInfo("heartbeat after %lld ms", static_cast<long long>(gap));
                QVERIFY2(gap > kBeatMs / 2 && gap < kBeatMs * 3 / 2,
                         qPrintable(QStringLiteral("a gap of %1 ms").arg(gap)));
            }
            last = now;
        }

        // Stopped, its loops turn no more and nothing reaches the manager; let go, the
        // heartbeat comes back.
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        siginfo_t info{};
        QCOMPARE(::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOWAIT | __WALL), 0);
        manager.drain();
        QVERIFY2(!manager.next(2 * kWatchdogMs).has_value(), "a heartbeat from a stopped program");
        QCOMPARE(::kill(pid, SIGCONT), 0);
        const auto resumed = manager.next(2 * kWatchdogMs);
        QVERIFY2(resumed.has_value(), "the heartbeat did not come back");
        QCOMPARE(resumed->text, QStringLiteral("WATCHDOG=1"));

        // A stop from the manager: stopping said, then a clean exit.
        QCOMPARE(::kill(pid, SIGTERM), 0);
        std::optional<ManagerSocket::Message> m;
        while ((m = manager.next(20000)) && m->text == QStringLiteral("WATCHDOG=1")) {
        }
        QVERIFY2(m.has_value(), "no STOPPING=1 after SIGTERM");
        QCOMPARE(m->text, QStringLiteral("STOPPING=1"));
        QCOMPARE(m->sender, pid);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(manager.drain().isEmpty());
    }
};

QTEST_GUILESS_MAIN(ServiceProgramTest)
#include "service_program_test.moc"
