/*
 * Two worker threads share state guarded by mutex_. An idle-priority walk takes files from
 * pending_, and a normal-priority worker takes presses from triggered_, posting an estimate before
 * the full measure. Both hand their results to record, which stores a file once and posts measured
 * or measureFailed to the object's thread; whichever worker finishes first wins. The destructor
 * sets stopping_ and both cancel flags, wakes both workers and joins them.
 */
#include "loudness_queue.h"

#include <QLoggingCategory>
#include <QThread>
#include <algorithm>

Q_LOGGING_CATEGORY(lcLoudness, "soundboard.loudness")

namespace audio {

LoudnessQueue::LoudnessQueue(MonoPlayback mono, QObject* parent)
    : LoudnessQueue(
          [meter = LoudnessMeter(mono)](const QString& path, const std::atomic<bool>& cancel) {
              return meter.measureFile(path, &cancel);
          },
          [meter = LoudnessMeter(mono)](const QString& path, const std::atomic<bool>& cancel) {
              return meter.measureFile(path, &cancel, MeterScope::Estimate);
          },
          parent) {}

LoudnessQueue::LoudnessQueue(Measure measure, Measure estimate, QObject* parent)
    : QObject(parent), measure_(std::move(measure)), estimate_(std::move(estimate)) {
    thread_.reset(QThread::create([this] { run(); }));
    thread_->setObjectName(QStringLiteral("loudness"));
    // Idle scheduling: the walk gets only the time nobody else wants.
    thread_->start(QThread::IdlePriority);
    triggeredThread_.reset(QThread::create([this] { runTriggered(); }));
    triggeredThread_->setObjectName(QStringLiteral("loudness first"));
    triggeredThread_->start();
}

LoudnessQueue::~LoudnessQueue() {
    {
        const std::lock_guard lock(mutex_);
        // These are set under the lock so that a worker between its predicate check and its wait
        // cannot miss the wake.
        stopping_ = true;
        cancel_.store(true, std::memory_order_relaxed);
        cancelTriggered_.store(true, std::memory_order_relaxed);
    }
    wake_.notify_all();
    wakeTriggered_.notify_all();
    // Both workers are joined before any member is destroyed; a measure in flight sees its cancel
    // flag and returns early.
    thread_->wait();
    triggeredThread_->wait();
}

bool LoudnessQueue::known(const QString& path) const {
    return results_.contains(path) || failed_.contains(path);
}

void LoudnessQueue::setLibrary(const QStringList& files) {
    {
        const std::lock_guard lock(mutex_);
        pending_.clear();
        for (const QString& file : files) {
            // A file already in hand on either worker is not queued a second time.
            if (!known(file) && file != current_ && file != triggeredCurrent_)
                pending_.push_back(file);
        }
        if (!current_.isEmpty() && !files.contains(current_)) {
            currentDropped_ = true;
            // The walk then gets Cancelled and drops the file without recording it.
            cancel_.store(true, std::memory_order_relaxed);
        }
    }
    wake_.notify_all();
}

void LoudnessQueue::measureFirst(const QString& path) {
    {
        const std::lock_guard lock(mutex_);
        if (path.isEmpty() || known(path) || path == triggeredCurrent_) return;
        // The file leaves the walk and goes to the front of the triggered queue, so the latest
        // press is measured next.
        std::erase(pending_, path);
        std::erase(triggered_, path);
        triggered_.push_front(path);
    }
    wakeTriggered_.notify_all();
}

std::optional<Loudness> LoudnessQueue::loudness(const QString& path) const {
    const std::lock_guard lock(mutex_);
    // A full result wins over an estimate, since estimates_ may still hold the file until
    // runTriggered removes it.
    if (const auto found = results_.constFind(path); found != results_.cend()) return *found;
    if (const auto found = estimates_.constFind(path); found != estimates_.cend()) return *found;
    return std::nullopt;
}

bool LoudnessQueue::isSettled(const QString& path) const {
    const std::lock_guard lock(mutex_);
    return known(path) || estimates_.contains(path);
}

void LoudnessQueue::onTriggeredSettled(std::function<void()> hook) {
    const std::lock_guard lock(hookMutex_);
    triggeredHook_ = std::move(hook);
}

int LoudnessQueue::pendingCount() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(pending_.size() + triggered_.size());
}

bool LoudnessQueue::record(std::unique_lock<std::mutex>& lock, const QString& path,
                           const MeterResult& result) {
    // Measured for a trigger and on the walk at once: the first result is the one told.
    if (known(path)) return false;
    const bool ok = result.ok();
    if (ok) {
        results_.insert(path, result.loudness);
    } else {
        failed_.insert(path);
    }
    // The lock is released while logging and posting, so mutex_ is never held during either. It is
    // taken again before returning, because callers expect it held.
    lock.unlock();
    if (ok) {
        QMetaObject::invokeMethod(
            this, [this, path, loudness = result.loudness] { emit measured(path, loudness); },
            Qt::QueuedConnection);
    } else {
        qCWarning(lcLoudness).noquote() << "cannot measure the loudness of" << path;
        QMetaObject::invokeMethod(
            this, [this, path] { emit measureFailed(path); }, Qt::QueuedConnection);
    }
    lock.lock();
    return true;
}

void LoudnessQueue::tellIfDrained() {
    // The drained signal goes out only after some work since the last one, so a worker that wakes
    // while idle does not repeat it.
    if (!workedSinceDrained_ || !pending_.empty() || !triggered_.empty() || !current_.isEmpty() ||
        !triggeredCurrent_.isEmpty())
        return;
    workedSinceDrained_ = false;
    QMetaObject::invokeMethod(
        this, [this] { emit drained(); }, Qt::QueuedConnection);
}

void LoudnessQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        tellIfDrained();
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (stopping_) return;
        const QString path = pending_.front();
        pending_.pop_front();
        // Since being queued, the file may have been settled or taken by the trigger worker; it is
        // skipped rather than measured twice.
        if (known(path) || path == triggeredCurrent_) continue;
        current_ = path;
        currentDropped_ = false;
        // The flag is reset for each file; otherwise a cancel_ set for a dropped library would
        // cancel the next file too.
        cancel_.store(false, std::memory_order_relaxed);
        lock.unlock();
        const MeterResult result = measure_(path, cancel_);
        lock.lock();
        current_.clear();
        if (stopping_) return;
        workedSinceDrained_ = true;
        // A cancelled file is not marked failed, so a later library can walk it again.
        if (result.error == MeterError::Cancelled) continue;
        record(lock, path, result);
    }
}

void LoudnessQueue::runTriggered() {
    std::unique_lock lock(mutex_);
    for (;;) {
        tellIfDrained();
        wakeTriggered_.wait(lock, [this] { return stopping_ || !triggered_.empty(); });
        if (stopping_) return;
        const QString path = triggered_.front();
        triggered_.pop_front();
        if (known(path)) continue;
        triggeredCurrent_ = path;
        lock.unlock();
        if (estimate_) {
            const MeterResult first = estimate_(path, cancelTriggered_);
            lock.lock();
            if (stopping_) return;
            // The estimate is kept only if no full result has arrived in the meantime, for example
            // from the walk.
            if (first.ok() && !known(path)) estimates_.insert(path, first.loudness);
            lock.unlock();
            // The hook runs without mutex_, since hookMutex_ is never held with it; by now the
            // estimate can be read.
            tellTriggeredSettled();
        }
        const MeterResult result = measure_(path, cancelTriggered_);
        lock.lock();
        triggeredCurrent_.clear();
        // The full outcome, success or failure, replaces the estimate.
        estimates_.remove(path);
        if (stopping_) return;
        workedSinceDrained_ = true;
        // record returns false when the walk got there first; the hook is told either way.
        record(lock, path, result);
        lock.unlock();
        tellTriggeredSettled();
        lock.lock();
    }
}

void LoudnessQueue::tellTriggeredSettled() {
    const std::lock_guard lock(hookMutex_);
    if (triggeredHook_) triggeredHook_();
}

}  // namespace audio
