/*
 * Checks LoudnessQueue, which measures the loudness of a list of sound paths on worker threads and
 * reports each result, or failure, through signals on the UI thread. ScriptedMeasure replaces the
 * meter: it records every path and the thread it ran on, and can hold the first file until the
 * test releases it or the queue cancels it, so a test can trigger a sound, swap the library or
 * check state mid-walk. The tests check these things: a triggered sound is measured out of turn, a
 * new library drops old work, where the work runs, failures are not retried, real tones are
 * measured, and a pressed sound is estimated before it is measured.
 */
#include <sndfile.h>
#include <QFile>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/audio/loudness_queue.h"
#include "support/wave_fixtures.h"

using namespace audio;

namespace {

// Upper bound for every wait on the queue's threads, in milliseconds.
constexpr int kWaitMs = 20000;

// Stands in for the meter on the worker thread: records what it measured and on which thread,
// and holds the first file it is given until the test lets it go (or the queue cancels it), so
// that the test can act while a file is in hand.
class ScriptedMeasure {
public:
    // Only the first call can be held, because operator() clears holding_ as soon as it takes the
    // hold.
    explicit ScriptedMeasure(bool holdFirst) : holding_(holdFirst) {}

    // Runs on the queue's threads, so every access to shared state is under mutex_. The result
    // comes from the path alone: a path ending in "bad" fails to open, and any other path gets -20
    // minus its length in LUFS.
    MeterResult operator()(const QString& path, const std::atomic<bool>& cancel) {
        std::unique_lock lock(mutex_);
        calls_.push_back(path);
        threads_.push_back(QThread::currentThread());
        threadOf_.insert(path, QThread::currentThread());
        if (holding_) {
            // Cleared before waiting, so a second call arriving on another thread while this one
            // is held runs straight through; that is how a triggered sound can finish while the
            // walk's file is in hand.
            holding_ = false;
            inHand_ = path;
            changed_.notify_all();
            // Woken by release(), or by the queue's cancel through nudge().
            changed_.wait(lock, [&] { return released_ || cancel.load(); });
            inHand_.clear();
            // Cancellation wins even if release() also came, so a cancelled hold reports Cancelled
            // and records no loudness.
            if (cancel.load()) return {MeterError::Cancelled, {}};
        }
        if (path.endsWith(QLatin1String("bad"))) return {MeterError::CannotOpen, {}};
        Loudness l;
        // For example, "/new/x" has six characters and gives -26 LUFS.
        l.integratedLufs = -20.0 - static_cast<double>(path.size());
        return {MeterError::None, l};
    }

    // Waits until the first file is in hand; returns it.
    QString waitInHand() {
        std::unique_lock lock(mutex_);
        // Bounded by kWaitMs; if it times out, the empty string it returns fails the caller's
        // comparison instead of hanging the test.
        changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                          [&] { return !inHand_.isEmpty(); });
        return inHand_;
    }
    void release() {
        const std::lock_guard lock(mutex_);
        // Never reset, so a later hold would not block. Only one hold can happen anyway.
        released_ = true;
        changed_.notify_all();
    }
    // The queue sets its cancel flag without a word; the held call looks at it when woken.
    void nudge() {
        const std::lock_guard lock(mutex_);
        // Changes no state: the held call's predicate rereads the cancel flag when woken and
        // returns if the queue has set it.
        changed_.notify_all();
    }
    // Returns a copy taken under the lock, with one entry per meter call, including failed and
    // cancelled ones.
    std::vector<QThread*> threads() {
        const std::lock_guard lock(mutex_);
        return threads_;
    }
    QThread* threadOf(const QString& path) {
        const std::lock_guard lock(mutex_);
        // QHash::value gives nullptr for a path that was never measured, which the thread checks
        // treat as a failure.
        return threadOf_.value(path);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_;
    bool released_ = false;
    QString inHand_;
    QStringList calls_;
    std::vector<QThread*> threads_;
    QHash<QString, QThread*> threadOf_;
};

// Captures the script by reference, so the script must outlive the queue. Each test declares it
// before the queue, so it is destroyed after the queue.
LoudnessQueue::Measure through(ScriptedMeasure& script) {
    return [&script](const QString& path, const std::atomic<bool>& cancel) {
        return script(path, cancel);
    };
}

// The first argument of each measured emission, in emission order. Failures are not in it.
QStringList measuredOrder(const QSignalSpy& spy) {
    QStringList order;
    for (const QList<QVariant>& call : spy) order << call.at(0).toString();
    return order;
}

}  // namespace

class LoudnessQueueTest : public QObject {
    Q_OBJECT
private slots:
    void triggeredSoundGoesFirst_data();
    void triggeredSoundGoesFirst();
    void newLibraryDropsTheOldOnesWork_data();
    void newLibraryDropsTheOldOnesWork();
    void measuresOffTheUiThreadAndTellsOnIt();
    void failuresAreToldAndNotRetried();
    void measuresRealFiles();
    void aPressedSoundIsEstimatedThenMeasured_data();
    void aPressedSoundIsEstimatedThenMeasured();
};

// Each row sets the library and a triggered path, plus the order it expects. /a is always held
// when the trigger arrives. Triggering /b still puts it first, because the walk is stuck on /a.
// Triggering /a adds nothing, and an outside path is measured as well as the library. An empty
// trigger changes nothing.
void LoudnessQueueTest::triggeredSoundGoesFirst_data() {
    QTest::addColumn<QStringList>("library");
    QTest::addColumn<QString>("triggered");
    QTest::addColumn<QStringList>("order");
    const QStringList abcd{"/a", "/b", "/c", "/d"};
    QTest::newRow("a waiting sound") << abcd << "/d" << QStringList{"/d", "/a", "/b", "/c"};
    QTest::newRow("the next sound anyway") << abcd << "/b" << QStringList{"/b", "/a", "/c", "/d"};
    QTest::newRow("the sound in hand") << abcd << "/a" << abcd;
    QTest::newRow("a sound outside the library")
        << abcd << "/other" << QStringList{"/other", "/a", "/b", "/c", "/d"};
    QTest::newRow("nothing") << abcd << "" << abcd;
}

// The walk holds its first file in hand while the trigger comes: the triggered sound is measured
// at once, without waiting for the held file, and the walk goes on with everything else.
void LoudnessQueueTest::triggeredSoundGoesFirst() {
    QFETCH(QStringList, library);
    QFETCH(QString, triggered);
    QFETCH(QStringList, order);
    ScriptedMeasure script(true);
    LoudnessQueue queue(through(script));
    QSignalSpy measured(&queue, &LoudnessQueue::measured);
    QSignalSpy drained(&queue, &LoudnessQueue::drained);

    queue.setLibrary(library);
    // Makes sure the walk has started and is holding /a before the trigger is sent.
    QCOMPARE(script.waitInHand(), library.first());
    queue.measureFirst(triggered);
    // While /a is still held, waits for the triggered sound to be reported. This shows it did not
    // queue behind the held file.
    if (!triggered.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(measuredOrder(measured).contains(triggered), kWaitMs);
    script.release();
    QTRY_COMPARE_WITH_TIMEOUT(drained.count(), 1, kWaitMs);
    QCOMPARE(measuredOrder(measured), order);
    // Every reported path must also be stored for lookup, not only signalled.
    for (const QString& path : order) QVERIFY(queue.loudness(path).has_value());
    QCOMPARE(queue.pendingCount(), 0);

    // Known sounds are not measured again.
    queue.measureFirst(order.last());
    // Sending the same trigger and library again must add no work, because every path is already
    // known. processEvents delivers any queued emission before the count is checked.
    queue.setLibrary(library);
    QCoreApplication::processEvents();
    QCOMPARE(queue.pendingCount(), 0);
    QCOMPARE(measured.count(), order.size());
}

// The walk is always holding /old/a when the new library arrives. The rows expect these things:
// paths absent from the new library are dropped, /old/a is kept and reported first if still
// listed, an old path is measured in its new place, and an empty library measures nothing.
void LoudnessQueueTest::newLibraryDropsTheOldOnesWork_data() {
    QTest::addColumn<QStringList>("newLibrary");
    QTest::addColumn<QString>("triggered");
    QTest::addColumn<QStringList>("order");
    const QStringList xy{"/new/x", "/new/y"};
    QTest::newRow("another folder") << xy << "" << xy;
    QTest::newRow("another folder, then a trigger")
        << xy << "/new/y" << QStringList{"/new/y", "/new/x"};
    QTest::newRow("the sound in hand stays") << QStringList{"/new/x", "/old/a", "/new/y"} << ""
                                             << QStringList{"/old/a", "/new/x", "/new/y"};
    QTest::newRow("a waiting sound stays, in its new place")
        << QStringList{"/new/x", "/old/c"} << "" << QStringList{"/new/x", "/old/c"};
    QTest::newRow("an empty library") << QStringList{} << "" << QStringList{};
}

void LoudnessQueueTest::newLibraryDropsTheOldOnesWork() {
    QFETCH(QStringList, newLibrary);
    QFETCH(QString, triggered);
    QFETCH(QStringList, order);
    ScriptedMeasure script(true);
    LoudnessQueue queue(through(script));
    QSignalSpy measured(&queue, &LoudnessQueue::measured);
    QSignalSpy drained(&queue, &LoudnessQueue::drained);

    queue.setLibrary({"/old/a", "/old/b", "/old/c"});
    QCOMPARE(script.waitInHand(), QStringLiteral("/old/a"));
    // Replaces the library while /old/a is still held by the meter.
    queue.setLibrary(newLibrary);
    queue.measureFirst(triggered);
    if (!triggered.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(measuredOrder(measured).contains(triggered), kWaitMs);
    // nudge wakes the held call so it sees a cancel the queue may have set. release then lets it
    // finish normally if /old/a was kept.
    script.nudge();
    script.release();
    QTRY_COMPARE_WITH_TIMEOUT(drained.count(), 1, kWaitMs);
    QCOMPARE(measuredOrder(measured), order);
    // /old/b was waiting when the library changed, and must never have been measured.
    QCOMPARE(queue.loudness(QStringLiteral("/old/b")).has_value(), false);
}

void LoudnessQueueTest::measuresOffTheUiThreadAndTellsOnIt() {
    ScriptedMeasure script(false);
    LoudnessQueue queue(through(script));
    QThread* const ui = QThread::currentThread();
    std::vector<QThread*> toldOn;
    connect(&queue, &LoudnessQueue::measured, this,
            [&toldOn] { toldOn.push_back(QThread::currentThread()); });
    connect(&queue, &LoudnessQueue::measureFailed, this,
            [&toldOn] { toldOn.push_back(QThread::currentThread()); });

    QTest::ignoreMessage(QtWarningMsg, "cannot measure the loudness of /bad");
    queue.setLibrary({"/1", "/2", "/bad", "/4"});
    queue.measureFirst(QStringLiteral("/5"));
    // Five reports are expected, one for each of the four library paths and one for the trigger.
    // /bad arrives as measureFailed, the rest as measured.
    QTRY_COMPARE_WITH_TIMEOUT(toldOn.size(), std::size_t{5}, kWaitMs);
    // The walk runs on one thread of idle priority; the triggered sound on another, which is not.
    QThread* const walk = script.threadOf(QStringLiteral("/1"));
    QThread* const first = script.threadOf(QStringLiteral("/5"));
    // Each lookup is non-null only if that path reached the meter.
    QVERIFY(walk && first && walk != ui && first != ui && walk != first);
    for (const char* path : {"/2", "/bad", "/4"}) QCOMPARE(script.threadOf(path), walk);
    QCOMPARE(walk->priority(), QThread::IdlePriority);
    QVERIFY(first->priority() != QThread::IdlePriority);
    // Each slot must run on the UI thread, even though the measuring happened elsewhere.
    for (QThread* thread : toldOn) QCOMPARE(thread, ui);
}

void LoudnessQueueTest::failuresAreToldAndNotRetried() {
    ScriptedMeasure script(false);
    LoudnessQueue queue(through(script));
    QSignalSpy failed(&queue, &LoudnessQueue::measureFailed);
    QSignalSpy drained(&queue, &LoudnessQueue::drained);

    // The queue logs this warning for the failed path; ignoreMessage makes it expected instead of
    // a test failure.
    QTest::ignoreMessage(QtWarningMsg, "cannot measure the loudness of /bad");
    queue.setLibrary({"/bad", "/good"});
    QTRY_COMPARE_WITH_TIMEOUT(drained.count(), 1, kWaitMs);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("/bad"));
    QVERIFY(!queue.loudness(QStringLiteral("/bad")).has_value());
    // A second trigger of the failed path, or setting it as the library again, must start no new
    // work.
    queue.measureFirst(QStringLiteral("/bad"));
    queue.setLibrary({"/bad"});
    QCOMPARE(queue.pendingCount(), 0);
    // There are two meter calls in total, one each for /bad and /good, so the failure was not
    // retried.
    QCOMPARE(script.threads().size(), std::size_t{2});
}

// Uses the default-constructed queue, so the real meter reads files written to disk instead of a
// script.
void LoudnessQueueTest::measuresRealFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList files;
    for (const double level : {-30.0, -12.0}) {
        const QString file = dir.filePath(QStringLiteral("tone %1.wav").arg(level));
        std::vector<float> samples;
        // Converts a level in dBFS to a linear peak amplitude: -30 gives about 0.0316 and -12
        // about 0.251.
        const double amplitude = std::pow(10.0, level / 20.0);
        for (int i = 0; i < 16000; ++i) {
            // A 997 Hz sine sampled at 16000 Hz; 16000 frames make one second. Each value is
            // pushed twice to fill two identical channels.
            const auto v =
                static_cast<float>(amplitude * std::sin(i * 2.0 * 3.14159265 * 997 / 16000));
            samples.push_back(v);
            samples.push_back(v);
        }
        QVERIFY(writeWave(file, samples, 2, 16000, SF_FORMAT_PCM_16));
        files << file;
    }
    LoudnessQueue queue;
    QSignalSpy drained(&queue, &LoudnessQueue::drained);
    queue.setLibrary(files);
    QTRY_COMPARE_WITH_TIMEOUT(drained.count(), 1, kWaitMs);
    const std::optional<Loudness> quiet = queue.loudness(files[0]);
    const std::optional<Loudness> loud = queue.loudness(files[1]);
    QVERIFY(quiet && loud);
    // The tones differ only in gain, so their integrated loudness should differ by -12 - (-30) =
    // 18 LU, within 0.05.
    QVERIFY2(std::abs(loud->integratedLufs - quiet->integratedLufs - 18.0) < 0.05,
             qPrintable(QString::number(loud->integratedLufs - quiet->integratedLufs)));
}

// Covers each combination of the quick estimate and the full measure succeeding or failing.
void LoudnessQueueTest::aPressedSoundIsEstimatedThenMeasured_data() {
    QTest::addColumn<bool>("estimateOk");
    QTest::addColumn<bool>("measureOk");
    QTest::newRow("estimated, then measured") << true << true;
    QTest::newRow("no estimate, measured") << false << true;
    QTest::newRow("estimated, the measure fails") << true << false;
    QTest::newRow("neither") << false << false;
}

// The estimate stands for the sound from the moment it is taken until the full measure is
// done; only the measure is told to the UI, and the hook hears of both.
void LoudnessQueueTest::aPressedSoundIsEstimatedThenMeasured() {
    QFETCH(bool, estimateOk);
    QFETCH(bool, measureOk);
    constexpr double kEstimated = -30.0;
    constexpr double kMeasured = -20.0;
    std::mutex mutex;
    std::condition_variable changed;
    bool inHand = false;
    bool released = false;
    // Builds a successful result with the given LUFS, or a CannotOpen failure with no loudness.
    const auto result = [](bool ok, double lufs) {
        Loudness l;
        l.integratedLufs = lufs;
        return ok ? MeterResult{MeterError::None, l} : MeterResult{MeterError::CannotOpen, {}};
    };
    // The first function is the full measure, which blocks until the test sets released. The
    // second is the estimate, which returns at once.
    LoudnessQueue queue(
        [&](const QString&, const std::atomic<bool>&) {
            std::unique_lock lock(mutex);
            inHand = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
            return result(measureOk, kMeasured);
        },
        [&](const QString&, const std::atomic<bool>&) { return result(estimateOk, kEstimated); });
    // Atomic because the hook runs from the queue while the test thread reads the count.
    std::atomic<int> hooked{0};
    queue.onTriggeredSettled([&hooked] { ++hooked; });
    QSignalSpy measured(&queue, &LoudnessQueue::measured);
    QSignalSpy failed(&queue, &LoudnessQueue::measureFailed);
    QSignalSpy drained(&queue, &LoudnessQueue::drained);
    const QString sound = QStringLiteral("/pressed");

    queue.measureFirst(sound);
    {
        std::unique_lock lock(mutex);
        // The full measure is now in hand. The estimate has already run, so the hook should have
        // been called once.
        QVERIFY(changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return inHand; }));
    }
    QCOMPARE(hooked.load(), 1);
    // The sound counts as settled, with the estimated value, only if the estimate succeeded.
    QCOMPARE(queue.isSettled(sound), estimateOk);
    QCOMPARE(queue.loudness(sound).has_value(), estimateOk);
    if (estimateOk) QCOMPARE(queue.loudness(sound)->integratedLufs, kEstimated);
    // Delivers any queued signal, proving the estimate is not announced as measured.
    QCoreApplication::processEvents();
    QCOMPARE(measured.count(), 0);

    if (!measureOk) QTest::ignoreMessage(QtWarningMsg, "cannot measure the loudness of /pressed");
    {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    QTRY_COMPARE_WITH_TIMEOUT(drained.count(), 1, kWaitMs);
    // The hook is called a second time, for the full measure, whether it succeeded or failed.
    QCOMPARE(hooked.load(), 2);
    QVERIFY(queue.isSettled(sound));
    // A failed measure leaves the sound settled but without loudness, even if the estimate had
    // succeeded.
    QCOMPARE(queue.loudness(sound).has_value(), measureOk);
    if (measureOk) QCOMPARE(queue.loudness(sound)->integratedLufs, kMeasured);
    QCOMPARE(measured.count(), measureOk ? 1 : 0);
    QCOMPARE(failed.count(), measureOk ? 0 : 1);
    // Clears the hook before hooked, which the lambda captures by reference, goes out of scope.
    queue.onTriggeredSettled(nullptr);
}

QTEST_GUILESS_MAIN(LoudnessQueueTest)
#include "loudness_queue_test.moc"
