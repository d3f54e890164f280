/*
 * Tests InputDeviceReader by feeding it input_event records through a Unix socket pair, device
 * nodes or paths made in a temporary folder. The reader is either driven by hand with step() and a
 * FakeClock (ownThread false), or left on its own thread and awaited with waitUntil. replay()
 * sends timestamped records one at a time and reports which switches are held at chosen moments.
 * ConsoleLines captures the reader's "soundboard.input" log lines, Flood keeps a socket full, and
 * OrdinaryUser drops root so permission failures can occur. Several tests compare /proc/self/fd
 * counts before and after a block to show that the reader's descriptors are closed.
 */
#include <fcntl.h>
#include <linux/input.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <thread>

#include "platform/input/input_device_reader.h"
#include "support/input_events.h"

using namespace std::chrono_literals;

namespace {

// Upper bound on every wait for the reader's own thread and on every stop, so a stalled reader
// fails a check instead of hanging the run.
constexpr auto kWait = 5000ms;

// Counts whole records only: integer division drops a trailing partial record, so 60 bytes of
// 24-byte records count as 2.
qsizetype recordCount(const QByteArray& bytes) {
    return bytes.size() / qsizetype(sizeof(input_event));
}

// True only when a single write takes every byte; a short write counts as a failure and is not
// retried.
bool writeAll(int fd, const QByteArray& bytes) {
    return ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
}

// The same listing is taken before and after a block, so its own transient descriptor appears in
// both counts and cancels out.
int openDescriptors() {
    return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
}

// The reader reads time through function(), which captures this, so the clock must outlive the
// reader; tests move `now` by hand, starting from steady_clock's epoch.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    InputDeviceReader::Clock function() {
        return [this] { return now; };
    }
};

// ownThread false means nothing reads until the test calls step(); without a clock the reader
// keeps its default time source.
InputDeviceReader::Options stepped(FakeClock* clock = nullptr) {
    InputDeviceReader::Options options;
    options.ownThread = false;
    if (clock) options.now = clock->function();
    return options;
}

// Runs `work`, and ends the test run with a failure when it has not returned within `limit`:
// a reader that never stops would otherwise hang the run instead of failing it.
template <typename Work>
void returnsWithin(std::chrono::milliseconds limit, const char* what, Work&& work) {
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    // The predicate covers both a spurious wakeup and a notify that arrives before the watchdog
    // has started waiting.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        // qFatal aborts the process, so a work() that never returns is still reported as a
        // failure.
        if (!returned.wait_for(lock, limit, [&] { return done; }))
            qFatal("%s did not return within %lld ms", what, static_cast<long long>(limit.count()));
    });
    work();
    {
        // done is set under the mutex so the watchdog cannot test the predicate, miss the change
        // and then sleep out the whole limit.
        std::lock_guard lock(mutex);
        done = true;
    }
    returned.notify_one();
    watchdog.join();
}

// `records` as a device sends them `ms` milliseconds after a recording began: the kernel
// stamps each record with the wall clock.
QByteArray sentAt(int ms, QByteArray records) {
    // Any fixed base works here: replay() measures every time from the first record.
    constexpr long long kRecordingBegan = 1717405200;  // seconds since 1970
    // Stops before a trailing partial record, whose bytes are returned unchanged.
    for (qsizetype at = 0; at + qsizetype(sizeof(input_event)) <= records.size();
         at += sizeof(input_event)) {
        input_event event;
        // Copied out and back instead of cast, since QByteArray storage carries no alignment
        // guarantee for input_event.
        std::memcpy(&event, records.constData() + at, sizeof event);
        event.input_event_sec =
            static_cast<decltype(event.input_event_sec)>(kRecordingBegan + ms / 1000);
        // Every record in `records` gets the same stamp; for example, ms = 1450 gives the base
        // plus 1 second and 450000 microseconds.
        event.input_event_usec = static_cast<decltype(event.input_event_usec)>((ms % 1000) * 1000);
        std::memcpy(records.data() + at, &event, sizeof event);
    }
    return records;
}

// Rebuilds the stamp that sentAt() wrote, so base + 1 s and 450000 µs become base·10⁶ + 1450000
// µs.
std::chrono::microseconds sentTime(const input_event& event) {
    return std::chrono::seconds(event.input_event_sec) +
           std::chrono::microseconds(event.input_event_usec);
}

// The presses a reader reported, whichever thread reported them.
class Presses {
public:
    // The callback captures this, so a Presses must outlive the reader it is given to; the mutex
    // covers calls from the reader's own thread.
    std::function<void(int)> callback() {
        return [this](int number) {
            std::lock_guard lock(mutex_);
            numbers_ << QString::number(number);
        };
    }
    // Numbers in the order reported, space-separated, e.g. "3 1 1 4 15 16".
    QString said() const {
        std::lock_guard lock(mutex_);
        return numbers_.join(QLatin1Char(' '));
    }
    int count() const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(numbers_.size());
    }

private:
    mutable std::mutex mutex_;
    QStringList numbers_;
};

// A pair of connected sockets: the reader takes one end, the test writes into the other.
struct Stream {
    // Both ends stay -1 if socketpair fails, and take() then hands -1 to the reader.
    int reader = -1;
    int writer = -1;
    Stream() {
        int ends[2];
        // SOCK_STREAM keeps no record boundaries, so a record can arrive in two pieces, as
        // aRecordCountsOnlyWhenWhole needs.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
            reader = ends[0];
            writer = ends[1];
        }
    }
    // Closes the reader's end only if it was never taken.
    ~Stream() {
        if (reader >= 0) ::close(reader);
        closeWriter();
    }
    // The reader's end, closed by whoever takes it.
    int take() { return std::exchange(reader, -1); }
    // Closing the writer is what the reader sees as the end of the stream; a second call does
    // nothing.
    void closeWriter() {
        if (writer >= 0) ::close(writer);
        writer = -1;
    }
};

// A writer that keeps the socket full until it is told to stop or the reader's end is closed.
class Flood {
public:
    // fd_ is the writer end, still owned and closed by the Stream; the thread starts writing at
    // once.
    explicit Flood(int fd) : fd_(fd) {
        thread_ = std::thread([this] {
            // Many presses a write, so the writer outpaces any reader.
            QByteArray presses;
            for (int i = 0; i < 64; ++i)
                presses += keyReport(BTN_TRIGGER, 1) + keyReport(BTN_TRIGGER, 0);
            // send blocks while the socket buffer is full, which keeps it full. MSG_NOSIGNAL turns
            // a closed peer into an error return instead of SIGPIPE, and that error ends the
            // thread.
            while (!stop_)
                if (::send(fd_, presses.constData(), static_cast<size_t>(presses.size()),
                           MSG_NOSIGNAL) < 0)
                    return;
        });
    }
    // stop_ is read only between sends, so the join can wait on a send blocked on a full buffer
    // until the reader's end closes; aFloodStopsPromptly resets the reader first.
    ~Flood() {
        stop_ = true;
        thread_.join();
    }

private:
    int fd_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// What the reader says on the console, whichever thread says it.
class ConsoleLines {
public:
    // Replaces Qt's message handler for this object's lifetime and keeps the previous one so other
    // categories still reach the console.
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
    // Keeps only "soundboard.input" messages and forwards the rest; the lock covers messages
    // logged from the reader's own thread.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!instance_) return;
        if (qstrcmp(context.category, "soundboard.input") != 0) {
            if (instance_->previous_) instance_->previous_(type, context, message);
            return;
        }
        std::lock_guard lock(instance_->mutex_);
        instance_->lines_ << message;
    }

    // Lets the static handler, which Qt calls as a plain function, reach the current object.
    static inline ConsoleLines* instance_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    mutable std::mutex mutex_;
    QStringList lines_;
};

// The test runs as root, whom no file permission stops: an ordinary user reads here.
class OrdinaryUser {
public:
    // Without root nothing changes. As root the effective uid becomes nobody's, or 65534 when no
    // such user exists, and ok() is false if that switch fails.
    OrdinaryUser() {
        if (::geteuid() != 0) {
            ok_ = true;
            return;
        }
        const passwd* nobody = ::getpwnam("nobody");
        ok_ = ::seteuid(nobody ? nobody->pw_uid : 65534) == 0;
        switched_ = ok_;
    }
    // Restores root for the rest of the run.
    ~OrdinaryUser() {
        if (switched_) [[maybe_unused]]
            const int back = ::seteuid(0);
    }
    bool ok() const { return ok_; }
    // Runs `f` briefly as root so it can change files the ordinary user may not, then drops back;
    // without a switch it just runs `f`.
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

// Feeds `stream` to a stepped reader one record at a time, the reader's clock set to when the
// record was sent, and answers which switches are held at each moment of `checks`, in the
// same form: "ms=held" separated by spaces, the held switches comma-separated, the
// milliseconds counted from the first record.
QString replay(InputDeviceReader& reader, FakeClock& clock, int writer, const QByteArray& stream,
               const QString& checks) {
    // Copied into an aligned list; trailing bytes short of a record are left out.
    QList<input_event> records(recordCount(stream));
    std::memcpy(records.data(), stream.constData(),
                static_cast<size_t>(records.size()) * sizeof(input_event));
    // Times are offsets from the first record, and an empty stream starts at zero.
    const auto began = records.isEmpty() ? std::chrono::microseconds{0} : sentTime(records[0]);
    // With steady_clock's epoch as the origin, the fake clock's time equals a record's offset.
    const std::chrono::steady_clock::time_point origin{};
    qsizetype next = 0;
    // Sends every record sent at or before `until`, one write and one step each, with the clock
    // set to that record's send time first so the reader sees it arrive at its moment.
    const auto feedUntil = [&](std::chrono::microseconds until) {
        for (; next < records.size() && sentTime(records[next]) - began <= until; ++next) {
            clock.now = origin + (sentTime(records[next]) - began);
            const input_event& record = records[next];
            if (!writeAll(writer,
                          QByteArray(reinterpret_cast<const char*>(&record), sizeof record)))
                qWarning("a record was not written");
            reader.step();
        }
    };
    QStringList seen;
    // Only the part before '=' is read: in "329=1" the time is 329 ms. The held part is rebuilt
    // from the reader, so the result equals `checks` exactly when the reader agrees.
    for (const QString& check : checks.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const std::chrono::milliseconds at{check.section(QLatin1Char('='), 0, 0).toInt()};
        feedUntil(at);
        // No step follows, so a release that expires here must show in isHeld from the clock
        // alone; in "bounce on press" the release sent at 300 still holds at 329 and is gone at
        // 330.
        clock.now = origin + at;
        QStringList held;
        // Switches are listed in ascending order, joined by commas, and empty when none is held.
        for (int number = SwitchMap::kFirstSwitch; number <= SwitchMap::kLastSwitch; ++number)
            if (reader.isHeld(number)) held << QString::number(number);
        seen << QStringLiteral("%1=%2").arg(at.count()).arg(held.join(QLatin1Char(',')));
    }
    // Sends whatever follows the last check, so recordsRead and onPress cover the whole stream.
    feedUntil(std::chrono::microseconds::max() / 2);
    return seen.join(QLatin1Char(' '));
}

// A tap on a touch screen as its driver reports it: the contact, then its end.
QByteArray touchDown() {
    // The BTN_TOUCH key record is the only key among these records; debouncedRecordedStreams maps
    // it to switch 5.
    return inputRecords(
        {inputRecord(EV_ABS, ABS_MT_SLOT, 0), inputRecord(EV_ABS, ABS_MT_TRACKING_ID, 41),
         inputRecord(EV_ABS, ABS_MT_POSITION_X, 812), inputRecord(EV_ABS, ABS_MT_POSITION_Y, 433),
         inputRecord(EV_KEY, BTN_TOUCH, 1), inputRecord(EV_ABS, ABS_X, 812),
         inputRecord(EV_ABS, ABS_Y, 433), inputRecord(EV_SYN, SYN_REPORT, 0)});
}
// A tracking id of -1 ends the contact in its slot.
QByteArray touchUp() {
    return inputRecords({inputRecord(EV_ABS, ABS_MT_TRACKING_ID, -1),
                         inputRecord(EV_KEY, BTN_TOUCH, 0), inputRecord(EV_SYN, SYN_REPORT, 0)});
}

// Push buttons on a Raspberry Pi's GPIO pins, each turned into a key by the kernel's gpio-keys
// driver (the boot configuration's gpio-key overlay, keycode= the board's map): a key record
// and its report per edge, no scan codes, and no bounces, since the driver debounces itself.
// A visitor presses 3, then 1 twice, holds 4 while 1 is down, then the mystery and the timed
// capture.
QByteArray gpioKeysSession() {
    // The checks below expect KEY_3, KEY_1 and KEY_4 as switches 3, 1 and 4, KEY_M as 15 and KEY_L
    // as 16; KEY_4 goes down at 1450 while KEY_1, down since 1400, is still held.
    return sentAt(0, keyReport(KEY_3, 1)) + sentAt(140, keyReport(KEY_3, 0)) +
           sentAt(900, keyReport(KEY_1, 1)) + sentAt(1010, keyReport(KEY_1, 0)) +
           sentAt(1400, keyReport(KEY_1, 1)) + sentAt(1450, keyReport(KEY_4, 1)) +
           sentAt(1520, keyReport(KEY_1, 0)) + sentAt(1600, keyReport(KEY_4, 0)) +
           sentAt(2500, keyReport(KEY_M, 1)) + sentAt(2580, keyReport(KEY_M, 0)) +
           sentAt(4000, keyReport(KEY_L, 1)) + sentAt(4100, keyReport(KEY_L, 0));
}

// Makes what `kind` names in `dir` and points `path` at it; a FIFO "with writer" gets one
// that keeps it open, so it reads as empty rather than ended.
bool makeStandIn(const QTemporaryDir& dir, const QString& kind, QString& path, int& writer) {
    // An empty kind means the row names an existing path, which is left as it is.
    if (kind.isEmpty()) return true;
    path = dir.filePath(QStringLiteral("event-box"));
    const QByteArray local = QFile::encodeName(path);
    if (kind == QLatin1String("folder")) return QDir(dir.path()).mkdir(QStringLiteral("event-box"));
    // The file holds a whole key report, so it has bytes to read and is still refused.
    if (kind == QLatin1String("file")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(keyReport(KEY_1, 1)) > 0;
    }
    // Both FIFO kinds start here; plain "fifo" is left with no writer.
    if (::mkfifo(local.constData(), 0600) != 0) return false;
    if (kind == QLatin1String("fifo")) return true;
    // Opened for reading and writing, so the open does not wait for a reader.
    writer = ::open(local.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // The writer end stays open for the test's lifetime and holds one key report.
    return writer >= 0 && writeAll(writer, keyReport(KEY_1, 1));
}

}  // namespace

// Each slot builds its own reader; the rows of a `_data` slot feed the slot of the same name.
class InputDeviceReaderTest : public QObject {
    Q_OBJECT

private slots:
    // "lowest" is lowestHeld() after one step, 0 when nothing is held; the two-button rows show
    // BTN_THUMB as switch 2 and BTN_TOP as 4.
    void recordedStreamHoldsSwitches_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("lowest");
        QTest::newRow("joystick button 1 pressed") << keyReport(BTN_TRIGGER, 1) << 1;
        QTest::newRow("pressed and released")
            << keyReport(BTN_TRIGGER, 1) + keyReport(BTN_TRIGGER, 0) << 0;
        // Autorepeat records, value 2, keep KEY_Q (switch 11) held.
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
        // After SYN_DROPPED the BTN_THUMB report is discarded up to its SYN_REPORT, and only the
        // BTN_TOP report that follows counts, so 4 is the lowest.
        QTest::newRow("records lost: presses count after the next report")
            << keyReport(BTN_TRIGGER, 1) + inputRecords({inputRecord(EV_SYN, SYN_DROPPED, 0)}) +
                   keyReport(BTN_THUMB, 1) + keyReport(BTN_TOP, 1)
            << 4;
    }
    // One step reads the whole stream, since every row is far below a batch; recordsRead counts
    // every record, SYN ones included, and a given descriptor means no open is attempted.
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

    // Streams recorded with their times; a press holds at once, a release once the debounce
    // has passed without a new press.
    void debouncedRecordedStreams_data() {
        // "debounce" is in milliseconds, and 0 turns debouncing off.
        QTest::addColumn<int>("debounce");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("checks");   // "ms=switches held" (see replay())
        QTest::addColumn<QString>("presses");  // what onPress was told, in order
        const QByteArray down = keyReport(BTN_TRIGGER, 1);
        const QByteArray up = keyReport(BTN_TRIGGER, 0);
        // The press at 0 holds at once; the bounces at 1 to 5 fall within 30 ms and make no new
        // press; the release at 300 holds until 330, so onPress hears 1 once.
        QTest::newRow("bounce on press") << 30
                                         << sentAt(0, down) + sentAt(1, up) + sentAt(2, down) +
                                                sentAt(4, up) + sentAt(5, down) + sentAt(300, up)
                                         << "0=1 3=1 100=1 329=1 330="
                                         << "1";
        QTest::newRow("bounce on release")
            << 30
            << sentAt(0, down) + sentAt(200, up) + sentAt(202, down) + sentAt(205, up) +
                   sentAt(207, down) + sentAt(209, up)
            << "201=1 220=1 238=1 239="
            << "1";
        // The release at 100 expires at 130, so the press at 131 is new: two presses.
        QTest::newRow("two presses just over the limit")
            << 30 << sentAt(0, down) + sentAt(100, up) + sentAt(131, down) + sentAt(250, up)
            << "129=1 130= 131=1 279=1 280="
            << "1 1";
        // A press exactly at release + debounce (100 + 30) already counts as a new one.
        QTest::newRow("a press again at the limit is a new one")
            << 30 << sentAt(0, down) + sentAt(100, up) + sentAt(130, down) << "129=1 130=1"
            << "1 1";
        // At 129, one millisecond inside the window, the press continues the old one and the
        // release at 250 ends it at 280.
        QTest::newRow("a press again just inside the limit is the same one")
            << 30 << sentAt(0, down) + sentAt(100, up) + sentAt(129, down) + sentAt(250, up)
            << "129=1 130=1 279=1 280="
            << "1";
        // The touch is released at 60 and pressed again at 68, within 30 ms, so it stays one press
        // of switch 5 until 120 + 30.
        QTest::newRow("a touch tap delivered twice")
            << 30
            << sentAt(0, touchDown()) + sentAt(60, touchUp()) + sentAt(68, touchDown()) +
                   sentAt(120, touchUp())
            << "61=5 90=5 149=5 150="
            << "5";
        QTest::newRow("two taps apart") << 30
                                        << sentAt(0, touchDown()) + sentAt(60, touchUp()) +
                                               sentAt(400, touchDown()) + sentAt(460, touchUp())
                                        << "61=5 90= 401=5 490="
                                        << "5 5";
        // Each switch has its own window: BTN_THUMB (2), released at 60, holds until 90 and is
        // gone there, so its press at 95 is new; BTN_TRIGGER's bounce at 50 to 53 is not.
        QTest::newRow("several switches interleaved")
            << 30
            << sentAt(0, keyReport(BTN_THUMB, 1)) + sentAt(10, down) + sentAt(50, up) +
                   sentAt(53, down) + sentAt(60, keyReport(BTN_THUMB, 0)) +
                   sentAt(95, keyReport(BTN_THUMB, 1)) + sentAt(120, up) +
                   sentAt(140, keyReport(BTN_THUMB, 0)) + sentAt(150, keyReport(BTN_THUMB, 1))
            << "5=2 20=1,2 70=1,2 89=1,2 90=1 96=1,2 149=1,2 150=2 400=2"
            << "2 1 2";
        // Repeats at 250 and 283 neither add a press nor end the hold; the release at 300 expires
        // at 330.
        QTest::newRow("autorepeat while held")
            << 30
            << sentAt(0, keyReport(KEY_Q, 1)) + sentAt(250, keyReport(KEY_Q, 2)) +
                   sentAt(283, keyReport(KEY_Q, 2)) + sentAt(300, keyReport(KEY_Q, 0))
            << "290=11 329=11 330="
            << "11";
        // With no debounce a release ends the hold at once and every press is new.
        QTest::newRow("debounce off: every bounce is a press")
            << 0 << sentAt(0, down) + sentAt(1, up) + sentAt(2, down) + sentAt(4, up) << "1= 2=1 4="
            << "1 1";
    }
    void debouncedRecordedStreams() {
        QFETCH(int, debounce);
        QFETCH(QByteArray, stream);
        QFETCH(QString, checks);
        QFETCH(QString, presses);
        Stream box;
        FakeClock clock;
        Presses said;
        InputDeviceReader::Options options = stepped(&clock);
        // Adds touch screens to the default map as switch 5.
        options.map.set(BTN_TOUCH, 5);
        options.debounce = std::chrono::milliseconds(debounce);
        options.onPress = said.callback();
        InputDeviceReader reader(box.take(), QStringLiteral("recorded box"), options);
        QCOMPARE(replay(reader, clock, box.writer, stream, checks), checks);
        QCOMPARE(said.said(), presses);
        QCOMPARE(reader.recordsRead(), std::uint64_t(recordCount(stream)));
    }

    void gpioKeysButtonsHoldSwitches() {
        Stream box;
        FakeClock clock;
        Presses said;
        InputDeviceReader::Options options = stepped(&clock);
        // The checks bound this default: KEY_1, released at 1520, is already gone at 1560, so it
        // is at most 40 ms.
        options.debounce = HeldSwitches::kDefaultDebounce;
        options.onPress = said.callback();
        InputDeviceReader reader(box.take(), QStringLiteral("gpio-keys"), options);
        const QString checks = QStringLiteral(
            "0=3 100=3 200= 950=1 1100= 1420=1 1460=1,4 1560=4 1700= 2550=15 2700= 4050=16 "
            "4200=");
        QCOMPARE(replay(reader, clock, box.writer, gpioKeysSession(), checks), checks);
        // 1 appears twice because KEY_1 is pressed at 900 and again at 1400.
        QCOMPARE(said.said(), QStringLiteral("3 1 1 4 15 16"));
        QVERIFY(reader.problem().isEmpty());
    }

    // The same buttons on the reader's own thread, which tells of each press as it reads it.
    void gpioKeysButtonsOnTheReadersOwnThread() {
        Stream box;
        Presses said;
        InputDeviceReader::Options options;
        options.onPress = said.callback();
        InputDeviceReader reader(box.take(), QStringLiteral("gpio-keys"), options);
        const QByteArray stream = gpioKeysSession();
        // The first six records are three reports: KEY_3 down, KEY_3 up, KEY_1 down, so 1 is held
        // once they are read.
        QVERIFY(writeAll(box.writer, stream.left(6 * qsizetype(sizeof(input_event)))));
        QVERIFY(reader.waitUntil([&] { return reader.recordsRead() == 6; }, kWait));
        QCOMPARE(reader.lowestHeld(), 1);
        QVERIFY(writeAll(box.writer, stream.mid(6 * qsizetype(sizeof(input_event)))));
        const auto all = std::uint64_t(recordCount(stream));
        QVERIFY(reader.waitUntil([&] { return reader.recordsRead() == all; }, kWait));
        QCOMPARE(reader.lowestHeld(), 0);
        QCOMPARE(said.said(), QStringLiteral("3 1 1 4 15 16"));
    }

    // A 10-byte piece is less than a record; the first step counts nothing and the second, with
    // the rest, completes the key record and its report.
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
        // Installed before the block so the reader's end-of-stream line, logged within it, is
        // captured.
        ConsoleLines console;
        const int descriptorsBefore = openDescriptors();
        {
            Stream box;
            InputDeviceReader reader(box.take(), QStringLiteral("recorded box"), stepped());
            QVERIFY(writeAll(box.writer, keyReport(KEY_1, 1) + keyReport(KEY_M, 1)));
            reader.step();
            QCOMPARE(reader.lowestHeld(), 1);
            // The reader then sees the end of its stream; three more steps show that it is
            // reported only once.
            box.closeWriter();
            for (int pass = 0; pass < 3; ++pass) reader.step();
            QCOMPARE(reader.lowestHeld(), 0);
            QVERIFY(!reader.isHeld(15));
            QCOMPARE(reader.problem(), QStringLiteral("Input device recorded box unplugged"));
            QCOMPARE(reader.openAttempts(), 0);  // a descriptor has nothing to reopen
        }
        QCOMPARE(console.lines(), QStringList{"Input device recorded box unplugged"});
        // Equal counts show that the reader closed the end it took and the Stream closed the
        // writer.
        QCOMPARE(openDescriptors(), descriptorsBefore);
    }

    // The reader's own thread, fed through a socket: the writer closing is the box unplugged,
    // and a descriptor has nothing to reopen.
    void unpluggedOnTheReadersOwnThread() {
        ConsoleLines console;
        Stream box;
        InputDeviceReader::Options options;
        // Even with a retry this short, the closed descriptor is never reopened: openAttempts
        // stays 0.
        options.retryInterval = 1ms;
        InputDeviceReader reader(box.take(), QStringLiteral("recorded box"), options);
        QVERIFY(writeAll(box.writer, keyReport(BTN_TRIGGER, 1)));
        QVERIFY(reader.waitUntil([&] { return reader.recordsRead() == 2; }, kWait));
        QCOMPARE(reader.lowestHeld(), 1);
        box.closeWriter();
        QVERIFY(reader.waitUntil([&] { return !reader.problem().isEmpty(); }, kWait));
        QCOMPARE(reader.lowestHeld(), 0);
        QCOMPARE(reader.openAttempts(), 0);
        QCOMPARE(console.lines(), QStringList{"Input device recorded box unplugged"});
    }

    void aDeviceThatCannotBeOpenedIsSaidOnceAndRetried_data() {
        // "unreadable" makes a FIFO of mode 0 that an ordinary user cannot open; otherwise nothing
        // is at the path.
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
        // The temporary folder is made for its owner only; this lets the ordinary user reach the
        // path inside it.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString path = dir.filePath(QStringLiteral("event-box"));
        const QByteArray local = QFile::encodeName(path);
        if (unreadable) QCOMPARE(::mkfifo(local.constData(), 0), 0);
        OrdinaryUser user;
        if (!user.ok()) QSKIP("cannot read as an ordinary user here");
        problem = problem.arg(path);

        ConsoleLines console;
        FakeClock clock;
        // Opening by path; the first attempt happens on the first step, not in the constructor.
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

        // What then appears at the path opens, but is still no input device.
        user.asOwner([&] {
            if (unreadable)
                QCOMPARE(::chmod(local.constData(), 0644), 0);
            else
                QCOMPARE(::mkfifo(local.constData(), 0644), 0);
        });
        // A changed path does not bring the retry forward.
        reader.step();
        QCOMPARE(reader.openAttempts(), 2);
        clock.now += InputDeviceReader::kRetryInterval;
        reader.step();
        QCOMPARE(reader.openAttempts(), 3);
        // opens() stays 0: a path that opens but is no input device does not count as opened.
        QCOMPARE(reader.opens(), 0);
        const QString notInput = QStringLiteral("%1 is not an input device").arg(path);
        QCOMPARE(reader.problem(), notInput);
        // Each distinct problem is logged once; the repeated one from the second attempt is not.
        QCOMPARE(console.lines(), (QStringList{problem, notInput}));
    }

    void notAnInputDeviceIsRefusedAndRetried_data() { notInputDevices(); }
    void notAnInputDeviceIsRefusedAndRetried() {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        int writer = -1;
        // Made kinds fill `path` with the "event-box" path in `dir`.
        QVERIFY(makeStandIn(dir, kind, path, writer));
        // Declared before the reader, so the FIFO's writer closes only after the reader is gone.
        const auto closeWriter = qScopeGuard([&] {
            if (writer >= 0) ::close(writer);
        });
        ConsoleLines console;
        FakeClock clock;
        InputDeviceReader reader(path, stepped(&clock));
        reader.step();
        const QString note = QStringLiteral("%1 is not an input device").arg(path);
        QCOMPARE(reader.problem(), note);
        QCOMPARE(reader.openAttempts(), 1);
        QCOMPARE(reader.opens(), 0);
        QCOMPARE(reader.recordsRead(), 0u);
        // No time has passed, so no new attempt.
        reader.step();
        QCOMPARE(reader.openAttempts(), 1);
        clock.now += InputDeviceReader::kRetryInterval;
        reader.step();
        QCOMPARE(reader.openAttempts(), 2);
        QCOMPARE(reader.recordsRead(), 0u);
        QCOMPARE(console.lines(), QStringList{note});
    }

    void notAnInputDeviceStopsPromptly_data() { notInputDevices(); }
    void notAnInputDeviceStopsPromptly() {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        int writer = -1;
        QVERIFY(makeStandIn(dir, kind, path, writer));
        const auto closeWriter = qScopeGuard([&] {
            if (writer >= 0) ::close(writer);
        });
        const ConsoleLines console;
        std::optional<InputDeviceReader> reader;
        // Default options, so the reader works on its own thread.
        reader.emplace(path, InputDeviceReader::Options{});
        const bool tried = reader->waitUntil([&] { return reader->openAttempts() == 1; }, kWait);
        const QString problem = reader->problem();
        // Destroying the reader must end its thread even on a path that never runs dry; the values
        // are read before this and checked after it, so a failed check still goes through the
        // watchdog.
        returnsWithin(kWait, "Stopping the reader", [&] { reader.reset(); });
        QVERIFY(tried);
        QCOMPARE(problem, QStringLiteral("%1 is not an input device").arg(path));
    }

    // A descriptor that never runs dry: each pass takes one batch, and the reader still stops.
    void aFloodStopsPromptly_data() {
        QTest::addColumn<bool>("socket");
        QTest::newRow("a socket kept full by a writer") << true;
        QTest::newRow("/dev/zero as a descriptor") << false;
    }
    void aFloodStopsPromptly() {
        QFETCH(bool, socket);
        const ConsoleLines console;
        const int descriptorsBefore = openDescriptors();
        {
            Stream box;
            // /dev/zero never runs dry, and its zero bytes read as records.
            const int fd = socket ? box.take() : ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            std::optional<Flood> flood;
            if (socket) flood.emplace(box.writer);
            std::optional<InputDeviceReader> reader;
            reader.emplace(fd, QStringLiteral("flooding box"), InputDeviceReader::Options{});
            // Four batches prove that reading went on past a single batch.
            const auto enough = std::uint64_t(4 * InputDeviceReader::kBatchRecords);
            const bool flooded =
                reader->waitUntil([&] { return reader->recordsRead() >= enough; }, kWait);
            returnsWithin(kWait, "Stopping the reader", [&] { reader.reset(); });
            QVERIFY(flooded);
        }
        // The reader closed its descriptor, from either source, and the Stream closed the writer.
        QCOMPARE(openDescriptors(), descriptorsBefore);
    }

    void aStepTakesAtMostOneBatch() {
        Stream box;
        Presses presses;
        InputDeviceReader::Options options = stepped();
        options.onPress = presses.callback();
        InputDeviceReader reader(box.take(), QStringLiteral("flooding box"), options);
        // Two and a half batches, each report two records.
        QByteArray stream;
        // Each report is two records, so records = 2 × 5/4 = 5/2 batches; if kBatchRecords were 8,
        // 10 reports would give 20 records, read as 8, 16 and then 20.
        const int reports = InputDeviceReader::kBatchRecords * 5 / 4;
        for (int i = 0; i < reports; ++i) stream += keyReport(BTN_THUMB, i % 2 == 0 ? 1 : 0);
        QVERIFY(writeAll(box.writer, stream));
        const auto batch = std::uint64_t(InputDeviceReader::kBatchRecords);
        reader.step();
        QCOMPARE(reader.recordsRead(), batch);
        reader.step();
        QCOMPARE(reader.recordsRead(), 2 * batch);
        reader.step();
        QCOMPARE(reader.recordsRead(), std::uint64_t(recordCount(stream)));
        // Even-numbered reports are presses, so 10 reports give 5.
        QCOMPARE(presses.count(), (reports + 1) / 2);
        QCOMPARE(reader.lowestHeld(), 0);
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
            // With the path missing, the thread waits to try again; otherwise it waits for records
            // on the socket.
            if (missing)
                QVERIFY(reader->waitUntil([&] { return reader->openAttempts() == 1; }, kWait));
            // Not missing, no problem is reported; missing, there is one.
            QVERIFY(reader->problem().isEmpty() != missing);
            if (!missing) QVERIFY(writeAll(box.writer, keyReport(BTN_TRIGGER, 1)));
            if (!missing)
                QVERIFY(reader->waitUntil([&] { return reader->lowestHeld() == 1; }, kWait));
        }
        // Leaving the block destroys the reader, which must end its thread and close its
        // descriptor.
        QCOMPARE(openDescriptors(), descriptorsBefore);
    }

private:
    // Named by mistake in the settings: each opens, but answers no input device's query, and
    // some would never run dry.
    static void notInputDevices() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");  // what the test makes at `path`, if anything
        QTest::newRow("/dev/zero") << "/dev/zero"
                                   << "";
        QTest::newRow("/dev/urandom") << "/dev/urandom"
                                      << "";
        QTest::newRow("/dev/null") << "/dev/null"
                                   << "";
        QTest::newRow("a plain file") << ""
                                      << "file";
        QTest::newRow("a FIFO") << ""
                                << "fifo";
        QTest::newRow("a FIFO with a writer") << ""
                                              << "fifo with writer";
        QTest::newRow("a folder") << ""
                                  << "folder";
    }
};

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for a class
// declared in this file.
QTEST_GUILESS_MAIN(InputDeviceReaderTest)
#include "input_device_reader_test.moc"
