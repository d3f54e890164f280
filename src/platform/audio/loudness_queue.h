#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "loudness_gain.h"
#include "loudness_meter.h"

class QThread;

namespace audio {

// Measures a library's sounds one after another on a worker thread of idle priority, so that
// neither the UI nor the sound server's thread ever waits for the disk or the measure. The
// results are kept in memory for the program's run and nothing is written. A sound about to be
// played (measureFirst) is measured at once on a second worker of normal priority: an idle
// thread gets next to no time on a busy machine, and an unprivileged one can never leave idle
// scheduling again. A new library replaces the old one's work. Every notification reaches the
// object's own (UI) thread through its event queue.
class LoudnessQueue : public QObject {
    Q_OBJECT
public:
    // Measures one file on the worker thread; `cancel` becomes true when the file is no longer
    // wanted (or has to make way for a triggered one) and measuring may stop at once.
    using Measure =
        std::function<MeterResult(const QString& path, const std::atomic<bool>& cancel)>;

    explicit LoudnessQueue(MonoPlayback mono = MonoPlayback::BothSpeakers,
                           QObject* parent = nullptr);
    // `estimate`, when given, is a quick first figure for a pressed sound, taken before `measure`
    // and standing in for it until that is done.
    explicit LoudnessQueue(Measure measure, Measure estimate = {}, QObject* parent = nullptr);
    ~LoudnessQueue() override;
    LoudnessQueue(const LoudnessQueue&) = delete;
    LoudnessQueue& operator=(const LoudnessQueue&) = delete;

    // The sounds of a newly read library, in the order to walk them. Work still pending for the
    // previous library is dropped, and a file of it being measured is abandoned; sounds measured
    // already are not measured again.
    void setLibrary(const QStringList& files);
    // A sound is about to play: it is estimated and then measured at once, beside the walk
    // through the library. Nothing happens for a sound already known or in hand for a trigger.
    void measureFirst(const QString& path);

    // Any thread. Empty until the sound is measured (or, pressed, estimated), and for a file
    // that cannot be measured.
    std::optional<Loudness> loudness(const QString& path) const;
    // Any thread: the sound has been measured or estimated, or found unmeasurable.
    bool isSettled(const QString& path) const;
    // `hook` runs on the worker of triggered sounds each time it has settled one, before the
    // UI thread hears of it, so what waits for that sound need not wait for the UI; it must not
    // call back into the queue. Null for none; once this returns, the old hook runs no more.
    void onTriggeredSettled(std::function<void()> hook);
    // Files waiting, for the walk or for a trigger, not counting those in hand.
    int pendingCount() const;

signals:
    void measured(const QString& path, const audio::Loudness& loudness);
    void measureFailed(const QString& path);
    // Nothing is waiting and nothing is in hand: every sound handed in so far is known.
    void drained();

private:
    void run();
    void runTriggered();
    void tellTriggeredSettled();
    bool known(const QString& path) const;
    // Lock held, and released while it tells; whether the result was new.
    bool record(std::unique_lock<std::mutex>& lock, const QString& path, const MeterResult& result);
    // Lock held: tells drained once both workers have run out of work.
    void tellIfDrained();

    Measure measure_;
    Measure estimate_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<QString> pending_;
    QString current_;
    // The file in hand was dropped with its library.
    bool currentDropped_ = false;
    bool stopping_ = false;
    bool workedSinceDrained_ = false;
    std::atomic<bool> cancel_{false};
    // Triggered sounds, the latest press first, and the one being measured for a trigger.
    std::deque<QString> triggered_;
    QString triggeredCurrent_;
    std::condition_variable wakeTriggered_;
    std::atomic<bool> cancelTriggered_{false};
    QHash<QString, Loudness> results_;
    QHash<QString, Loudness> estimates_;  // of pressed sounds whose measure is still running
    QSet<QString> failed_;
    std::mutex hookMutex_;  // never held with mutex_
    std::function<void()> triggeredHook_;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<QThread> triggeredThread_;
};

}  // namespace audio
