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
          parent) {}

LoudnessQueue::LoudnessQueue(Measure measure, QObject* parent)
    : QObject(parent), measure_(std::move(measure)) {
    thread_.reset(QThread::create([this] { run(); }));
    thread_->setObjectName(QStringLiteral("loudness"));
    // Idle scheduling: the measure gets only the time nobody else wants.
    thread_->start(QThread::IdlePriority);
}

LoudnessQueue::~LoudnessQueue() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        cancel_.store(true, std::memory_order_relaxed);
    }
    wake_.notify_all();
    thread_->wait();
}

bool LoudnessQueue::known(const QString& path) const {
    return results_.contains(path) || failed_.contains(path);
}

void LoudnessQueue::setLibrary(const QStringList& files) {
    {
        const std::lock_guard lock(mutex_);
        pending_.clear();
        for (const QString& file : files) {
            if (!known(file) && file != current_) pending_.push_back(file);
        }
        if (!current_.isEmpty() && !files.contains(current_)) {
            currentDropped_ = true;
            cancel_.store(true, std::memory_order_relaxed);
        }
    }
    wake_.notify_all();
}

void LoudnessQueue::measureFirst(const QString& path) {
    {
        const std::lock_guard lock(mutex_);
        if (path.isEmpty() || known(path) || path == current_) return;
        std::erase(pending_, path);
        pending_.push_front(path);
        if (!current_.isEmpty() && !currentDropped_) {
            makeWay_ = true;
            cancel_.store(true, std::memory_order_relaxed);
        }
    }
    wake_.notify_all();
}

std::optional<Loudness> LoudnessQueue::loudness(const QString& path) const {
    const std::lock_guard lock(mutex_);
    const auto found = results_.constFind(path);
    if (found == results_.cend()) return std::nullopt;
    return *found;
}

int LoudnessQueue::pendingCount() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(pending_.size());
}

void LoudnessQueue::run() {
    std::unique_lock lock(mutex_);
    bool workedSinceDrained = false;
    for (;;) {
        if (pending_.empty() && workedSinceDrained) {
            workedSinceDrained = false;
            QMetaObject::invokeMethod(
                this, [this] { emit drained(); }, Qt::QueuedConnection);
        }
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (stopping_) return;
        const QString path = pending_.front();
        pending_.pop_front();
        if (known(path)) continue;
        current_ = path;
        makeWay_ = false;
        currentDropped_ = false;
        cancel_.store(false, std::memory_order_relaxed);
        lock.unlock();
        const MeterResult result = measure_(path, cancel_);
        lock.lock();
        current_.clear();
        if (stopping_) return;
        workedSinceDrained = true;
        if (result.error == MeterError::Cancelled) {
            // Made way for a triggered sound: it comes back right after the triggered one.
            if (makeWay_ && !currentDropped_)
                pending_.insert(
                    pending_.begin() + std::min<std::ptrdiff_t>(1, std::ssize(pending_)), path);
            continue;
        }
        const bool ok = result.ok();
        if (ok) {
            results_.insert(path, result.loudness);
        } else {
            failed_.insert(path);
        }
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
    }
}

}  // namespace audio
