#include <sndfile.h>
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

constexpr int kWaitMs = 20000;

// Stands in for the meter on the worker thread: records what it measured and on which thread,
// and holds the first file it is given until the test lets it go (or the queue cancels it), so
// that the test can act while a file is in hand.
class ScriptedMeasure {
public:
    explicit ScriptedMeasure(bool holdFirst) : holding_(holdFirst) {}

    MeterResult operator()(const QString& path, const std::atomic<bool>& cancel) {
        std::unique_lock lock(mutex_);
        calls_.push_back(path);
        threads_.push_back(QThread::currentThread());
        priorities_.push_back(QThread::currentThread()->priority());
        if (holding_) {
            holding_ = false;
            inHand_ = path;
            changed_.notify_all();
            // Woken by release(), or by the queue's cancel through nudge().
            changed_.wait(lock, [&] { return released_ || cancel.load(); });
            inHand_.clear();
            if (cancel.load()) return {MeterError::Cancelled, {}};
        }
        if (path.endsWith(QLatin1String("bad"))) return {MeterError::CannotOpen, {}};
        Loudness l;
        l.integratedLufs = -20.0 - static_cast<double>(path.size());
        return {MeterError::None, l};
    }

    // Waits until the first file is in hand; returns it.
    QString waitInHand() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                          [&] { return !inHand_.isEmpty(); });
        return inHand_;
    }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // The queue sets its cancel flag without a word; the held call looks at it when woken.
    void nudge() {
        const std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
    std::vector<QThread*> threads() {
        const std::lock_guard lock(mutex_);
        return threads_;
    }
    std::vector<QThread::Priority> priorities() {
        const std::lock_guard lock(mutex_);
        return priorities_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_;
    bool released_ = false;
    QString inHand_;
    QStringList calls_;
    std::vector<QThread*> threads_;
    std::vector<QThread::Priority> priorities_;
};

LoudnessQueue::Measure through(ScriptedMeasure& script) {
    return [&script](const QString& path, const std::atomic<bool>& cancel) {
        return script(path, cancel);
    };
}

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
};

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

// The first file is held in hand while the trigger comes: the triggered sound goes before it
// and everything waiting, the held file makes way and is measured right after.
void LoudnessQueueTest::triggeredSoundGoesFirst() {
    QFETCH(QStringList, library);
    QFETCH(QString, triggered);
    QFETCH(QStringList, order);
    ScriptedMeasure script(true);
    LoudnessQueue queue(through(script));
    QSignalSpy measured(&queue, &LoudnessQueue::measured);
    QSignalSpy drained(&queue, &LoudnessQueue::drained);

    queue.setLibrary(library);
    QCOMPARE(script.waitInHand(), library.first());
    queue.measureFirst(triggered);
    script.nudge();
    script.release();
    QTRY_COMPARE_WITH_TIMEOUT(drained.count(), 1, kWaitMs);
    QCOMPARE(measuredOrder(measured), order);
    for (const QString& path : order) QVERIFY(queue.loudness(path).has_value());
    QCOMPARE(queue.pendingCount(), 0);

    // Known sounds are not measured again.
    queue.measureFirst(order.last());
    queue.setLibrary(library);
    QCoreApplication::processEvents();
    QCOMPARE(queue.pendingCount(), 0);
    QCOMPARE(measured.count(), order.size());
}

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
    queue.setLibrary(newLibrary);
    queue.measureFirst(triggered);
    script.nudge();
    script.release();
    QTRY_COMPARE_WITH_TIMEOUT(drained.count(), 1, kWaitMs);
    QCOMPARE(measuredOrder(measured), order);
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
    QTRY_COMPARE_WITH_TIMEOUT(toldOn.size(), std::size_t{5}, kWaitMs);
    const std::vector<QThread*> workers = script.threads();
    QCOMPARE(workers.size(), std::size_t{5});
    for (QThread* worker : workers) {
        QVERIFY(worker != ui);
        QCOMPARE(worker, workers.front());
    }
    for (const QThread::Priority p : script.priorities()) QCOMPARE(p, QThread::IdlePriority);
    for (QThread* thread : toldOn) QCOMPARE(thread, ui);
}

void LoudnessQueueTest::failuresAreToldAndNotRetried() {
    ScriptedMeasure script(false);
    LoudnessQueue queue(through(script));
    QSignalSpy failed(&queue, &LoudnessQueue::measureFailed);
    QSignalSpy drained(&queue, &LoudnessQueue::drained);

    QTest::ignoreMessage(QtWarningMsg, "cannot measure the loudness of /bad");
    queue.setLibrary({"/bad", "/good"});
    QTRY_COMPARE_WITH_TIMEOUT(drained.count(), 1, kWaitMs);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("/bad"));
    QVERIFY(!queue.loudness(QStringLiteral("/bad")).has_value());
    queue.measureFirst(QStringLiteral("/bad"));
    queue.setLibrary({"/bad"});
    QCOMPARE(queue.pendingCount(), 0);
    QCOMPARE(script.threads().size(), std::size_t{2});
}

void LoudnessQueueTest::measuresRealFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList files;
    for (const double level : {-30.0, -12.0}) {
        const QString file = dir.filePath(QStringLiteral("tone %1.wav").arg(level));
        std::vector<float> samples;
        const double amplitude = std::pow(10.0, level / 20.0);
        for (int i = 0; i < 16000; ++i) {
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
    QVERIFY2(std::abs(loud->integratedLufs - quiet->integratedLufs - 18.0) < 0.05,
             qPrintable(QString::number(loud->integratedLufs - quiet->integratedLufs)));
}

QTEST_GUILESS_MAIN(LoudnessQueueTest)
#include "loudness_queue_test.moc"
