#include <fcntl.h>
#include <linux/input.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <initializer_list>
#include <mutex>

#include "platform/input/input_device_reader.h"
#include "support/input_events.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kWait = 5000ms;

qsizetype recordCount(const QByteArray& bytes) {
    return bytes.size() / qsizetype(sizeof(input_event));
}

bool writeAll(int fd, const QByteArray& bytes) {
    return ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
}

int openDescriptors() {
    return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
}

struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    InputDeviceReader::Clock function() {
        return [this] { return now; };
    }
};

InputDeviceReader::Options stepped(FakeClock* clock = nullptr) {
    InputDeviceReader::Options options;
    options.ownThread = false;
    if (clock) options.now = clock->function();
    return options;
}

// A pair of connected sockets: the reader takes one end, the test writes into the other.
struct Stream {
    int reader = -1;
    int writer = -1;
    Stream() {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
            reader = ends[0];
            writer = ends[1];
        }
    }
    ~Stream() {
        if (reader >= 0) ::close(reader);
        closeWriter();
    }
    // The reader's end, closed by whoever takes it.
    int take() { return std::exchange(reader, -1); }
    void closeWriter() {
        if (writer >= 0) ::close(writer);
        writer = -1;
    }
};

// What the reader says on the console, whichever thread says it.
class ConsoleLines {
public:
    ConsoleLines() {
        instance_ = this;
        previous_ = qInstallMessageHandler(&ConsoleLines::handle);
    }
    ~ConsoleLines() {
        qInstallMessageHandler(previous_);
        instance_ = nullptr;
    }
    QStringList lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (qstrcmp(context.category, "soundboard.input") != 0 || !instance_) return;
        std::lock_guard lock(instance_->mutex_);
        instance_->lines_ << message;
    }

    static inline ConsoleLines* instance_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    mutable std::mutex mutex_;
    QStringList lines_;
};

// The test runs as root, whom no file permission stops: an ordinary user reads here.
class OrdinaryUser {
public:
    OrdinaryUser() {
        if (::geteuid() != 0) {
            ok_ = true;
            return;
        }
        const passwd* nobody = ::getpwnam("nobody");
        ok_ = ::seteuid(nobody ? nobody->pw_uid : 65534) == 0;
        switched_ = ok_;
    }
    ~OrdinaryUser() {
        if (switched_) [[maybe_unused]]
            const int back = ::seteuid(0);
    }
    bool ok() const { return ok_; }
    template <typename F>
    void asOwner(F&& f) {
        if (switched_) [[maybe_unused]]
            const int back = ::seteuid(0);
        f();
        if (switched_) [[maybe_unused]]
            const int again = ::seteuid(::getpwnam("nobody")->pw_uid);
    }

private:
    bool ok_ = false;
    bool switched_ = false;
};

}  // namespace

class InputDeviceReaderTest : public QObject {
    Q_OBJECT

private slots:
    void recordedStreamHoldsSwitches_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("lowest");
        QTest::newRow("joystick button 1 pressed") << keyReport(BTN_TRIGGER, 1) << 1;
        QTest::newRow("pressed and released")
            << keyReport(BTN_TRIGGER, 1) + keyReport(BTN_TRIGGER, 0) << 0;
        QTest::newRow("autorepeat is still held")
            << keyReport(KEY_Q, 1) + keyReport(KEY_Q, 2) + keyReport(KEY_Q, 2) << 11;
        QTest::newRow("lowest of two held") << keyReport(BTN_TOP, 1) + keyReport(BTN_THUMB, 1) << 2;
        QTest::newRow("one of two released")
            << keyReport(BTN_TOP, 1) + keyReport(BTN_THUMB, 1) + keyReport(BTN_THUMB, 0) << 4;
        QTest::newRow("button 16") << keyReport(BTN_DEAD, 1) << 16;
        QTest::newRow("gamepad button 1") << keyReport(BTN_SOUTH, 1) << 1;
        QTest::newRow("key M the mystery") << keyReport(KEY_M, 1) << 15;
        QTest::newRow("key not in the map") << keyReport(KEY_A, 1) << 0;
        QTest::newRow("released without a press") << keyReport(BTN_THUMB, 0) << 0;
        // Code 2 is also KEY_1, and a scan code report comes with every key of a keyboard.
        QTest::newRow("other kinds of record")
            << inputRecords({inputRecord(EV_LED, LED_SCROLLL, 1),
                             inputRecord(EV_MSC, MSC_SCAN, 0x90001),
                             inputRecord(EV_ABS, ABS_X, 255), inputRecord(EV_SYN, SYN_REPORT, 0)})
            << 0;
        // A socket cannot be asked which keys are down, so after lost records none is held.
        QTest::newRow("records lost: nothing known held")
            << keyReport(BTN_TRIGGER, 1) + inputRecords({inputRecord(EV_SYN, SYN_DROPPED, 0)}) +
                   keyReport(BTN_THUMB, 1)
            << 0;
        QTest::newRow("records lost: presses count after the next report")
            << keyReport(BTN_TRIGGER, 1) + inputRecords({inputRecord(EV_SYN, SYN_DROPPED, 0)}) +
                   keyReport(BTN_THUMB, 1) + keyReport(BTN_TOP, 1)
            << 4;
    }
    void recordedStreamHoldsSwitches() {
        QFETCH(QByteArray, stream);
        QFETCH(int, lowest);
        Stream box;
        InputDeviceReader reader(box.take(), QStringLiteral("recorded box"), stepped());
        QVERIFY(writeAll(box.writer, stream));
        reader.step();
        QCOMPARE(reader.recordsRead(), std::uint64_t(recordCount(stream)));
        QCOMPARE(reader.lowestHeld(), lowest);
        QVERIFY(reader.problem().isEmpty());
        QCOMPARE(reader.openAttempts(), 0);
    }

    void aRecordCountsOnlyWhenWhole() {
        Stream box;
        InputDeviceReader reader(box.take(), QStringLiteral("recorded box"), stepped());
        const QByteArray stream = keyReport(BTN_THUMB, 1);
        QVERIFY(writeAll(box.writer, stream.left(10)));
        reader.step();
        QCOMPARE(reader.recordsRead(), 0u);
        QCOMPARE(reader.lowestHeld(), 0);
        QVERIFY(writeAll(box.writer, stream.mid(10)));
        reader.step();
        QCOMPARE(reader.recordsRead(), 2u);
        QCOMPARE(reader.lowestHeld(), 2);
    }

    void endOfStreamReleasesEverythingAndIsSaidOnce() {
        ConsoleLines console;
        const int descriptorsBefore = openDescriptors();
        {
            Stream box;
            InputDeviceReader reader(box.take(), QStringLiteral("recorded box"), stepped());
            QVERIFY(writeAll(box.writer, keyReport(KEY_1, 1) + keyReport(KEY_M, 1)));
            reader.step();
            QCOMPARE(reader.lowestHeld(), 1);
            box.closeWriter();
            for (int pass = 0; pass < 3; ++pass) reader.step();
            QCOMPARE(reader.lowestHeld(), 0);
            QVERIFY(!reader.isHeld(15));
            QCOMPARE(reader.problem(), QStringLiteral("Input device recorded box unplugged"));
            QCOMPARE(reader.openAttempts(), 0);  // a descriptor has nothing to reopen
        }
        QCOMPARE(console.lines(), QStringList{"Input device recorded box unplugged"});
        QCOMPARE(openDescriptors(), descriptorsBefore);
    }

    // The reader's own thread, fed through a FIFO at the device's path: the writer closing is
    // the box unplugged, a new writer at the same path the box plugged back in.
    void unpluggedAndPluggedBackAtTheSamePath() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("usb-Box-event-joystick"));
        const QByteArray local = QFile::encodeName(path);
        QCOMPARE(::mkfifo(local.constData(), 0600), 0);
        ConsoleLines console;
        InputDeviceReader::Options options;
        options.retryInterval = 1ms;
        InputDeviceReader reader(path, options);
        QCOMPARE(reader.name(), path);
        QVERIFY(reader.waitUntil([&] { return reader.opens() == 1; }, kWait));

        int writer = ::open(local.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(writer >= 0);
        QVERIFY(writeAll(writer, keyReport(BTN_TRIGGER, 1)));
        QVERIFY(reader.waitUntil([&] { return reader.recordsRead() == 2; }, kWait));
        QCOMPARE(reader.lowestHeld(), 1);
        ::close(writer);

        // Unplugged and tried again at once: the console keeps what was said in between.
        QVERIFY(reader.waitUntil([&] { return reader.opens() == 2; }, kWait));
        QCOMPARE(reader.lowestHeld(), 0);
        QVERIFY(reader.problem().isEmpty());
        QCOMPARE(console.lines(),
                 (QStringList{QStringLiteral("Input device %1 unplugged").arg(path),
                              QStringLiteral("Input device %1 connected").arg(path)}));
        writer = ::open(local.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(writer >= 0);
        QVERIFY(writeAll(writer, keyReport(BTN_THUMB, 1)));
        QVERIFY(reader.waitUntil([&] { return reader.recordsRead() == 4; }, kWait));
        QCOMPARE(reader.lowestHeld(), 2);
        ::close(writer);
    }

    void aDeviceThatCannotBeOpenedIsSaidOnceAndRetried_data() {
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing") << false << "Input device %1 not found";
        QTest::newRow("no permission")
            << true << "No permission to read input device %1 (add the user to the input group)";
    }
    void aDeviceThatCannotBeOpenedIsSaidOnceAndRetried() {
        QFETCH(bool, unreadable);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString path = dir.filePath(QStringLiteral("event-box"));
        const QByteArray local = QFile::encodeName(path);
        if (unreadable) QCOMPARE(::mkfifo(local.constData(), 0), 0);
        OrdinaryUser user;
        if (!user.ok()) QSKIP("cannot read as an ordinary user here");
        problem = problem.arg(path);

        ConsoleLines console;
        FakeClock clock;
        InputDeviceReader reader(path, stepped(&clock));
        QVERIFY(reader.problem().isEmpty());  // nothing tried yet
        reader.step();
        QCOMPARE(reader.openAttempts(), 1);
        QCOMPARE(reader.problem(), problem);
        QCOMPARE(reader.lowestHeld(), 0);

        // A poll ten times a second must not try the device each time.
        for (auto waited = 0ms; waited < InputDeviceReader::kRetryInterval; waited += 100ms) {
            reader.step();
            clock.now += 100ms;
        }
        QCOMPARE(reader.openAttempts(), 1);
        reader.step();
        QCOMPARE(reader.openAttempts(), 2);
        QCOMPARE(reader.problem(), problem);

        user.asOwner([&] {
            if (unreadable)
                QCOMPARE(::chmod(local.constData(), 0644), 0);
            else
                QCOMPARE(::mkfifo(local.constData(), 0644), 0);
        });
        reader.step();
        QCOMPARE(reader.openAttempts(), 2);
        clock.now += InputDeviceReader::kRetryInterval;
        reader.step();
        QCOMPARE(reader.openAttempts(), 3);
        QCOMPARE(reader.opens(), 1);
        QVERIFY(reader.problem().isEmpty());
        QCOMPARE(console.lines(),
                 (QStringList{problem, QStringLiteral("Input device %1 connected").arg(path)}));
    }

    // The thread waits either for records or for the next try; ending the reader ends both.
    void endingTheReaderEndsItsThread_data() {
        QTest::addColumn<bool>("missing");
        QTest::newRow("waiting for records") << false;
        QTest::newRow("waiting to try again") << true;
    }
    void endingTheReaderEndsItsThread() {
        QFETCH(bool, missing);
        const ConsoleLines console;
        const int descriptorsBefore = openDescriptors();
        {
            Stream box;
            std::optional<InputDeviceReader> reader;
            if (missing)
                reader.emplace(QStringLiteral("/nonexistent/event-box"),
                               InputDeviceReader::Options{});
            else
                reader.emplace(box.take(), QStringLiteral("recorded box"),
                               InputDeviceReader::Options{});
            if (missing)
                QVERIFY(reader->waitUntil([&] { return reader->openAttempts() == 1; }, kWait));
            QVERIFY(reader->problem().isEmpty() != missing);
            if (!missing) QVERIFY(writeAll(box.writer, keyReport(BTN_TRIGGER, 1)));
            if (!missing)
                QVERIFY(reader->waitUntil([&] { return reader->lowestHeld() == 1; }, kWait));
        }
        QCOMPARE(openDescriptors(), descriptorsBefore);
    }
};

QTEST_GUILESS_MAIN(InputDeviceReaderTest)
#include "input_device_reader_test.moc"
