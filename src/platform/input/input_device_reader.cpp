/*
 * Reads Linux input event records from a device path, or from a descriptor it is given, either on
 * its own thread in run or through step called by its owner. Each pass reopens a closed device
 * when a retry is due, reads at most kBatchRecords in readBatch and maps key records through
 * handle into held_. passDone then publishes the counters and wakes waitUntil. open checks that
 * the descriptor is an input device, grabs it if asked and syncs the keys already down, while lose
 * closes it and restarts the retry clock. setProblem logs only when the reason changes.
 */
#include "input_device_reader.h"

#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QHash>
#include <QLoggingCategory>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/files/file_names.h"

Q_LOGGING_CATEGORY(lcInput, "soundboard.input")

namespace {

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Missing-device errors and permission errors get their own messages; any other error number is
// reported with its system text.
QString openProblem(const QString& name, int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
            return QStringLiteral("Input device %1 not found").arg(name);
        case EACCES:
        case EPERM:
            return QStringLiteral(
                       "No permission to read input device %1 (add the user to the input group)")
                .arg(name);
        default:
            return QStringLiteral("Cannot open input device %1 (%2)").arg(name, errnoText(error));
    }
}

// Whether a read would return at once: records waiting, an end or an error. A FIFO that no
// writer has opened yet is not readable, though a read of it would report an end.
bool readable(int fd) {
    // A zero timeout makes poll only look, never wait.
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

}  // namespace

InputDeviceReader::InputDeviceReader(QString path, Options options)
    : InputDeviceReader(path, -1, path, std::move(options)) {}

InputDeviceReader::InputDeviceReader(int fd, QString name, Options options)
    : InputDeviceReader(QString(), fd, std::move(name), std::move(options)) {}

InputDeviceReader::InputDeviceReader(QString path, int fd, QString name, Options options)
    : path_(std::move(path)),
      name_(std::move(name)),
      options_(withClock(std::move(options))),
      held_(options_.debounce, options_.now),
      fd_(fd) {
    if (fd_ >= 0) {
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        opensSoFar_ = 1;
        opens_ = 1;
    }
    if (!options_.ownThread) return;
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        // When the eventfd cannot be made, no thread is started and the reason is left in
        // problem().
        setProblem(QStringLiteral("Cannot read input device %1 (%2)").arg(name_, errnoText(errno)));
        return;
    }
    thread_ = std::thread([this] { run(); });
}

InputDeviceReader::Options InputDeviceReader::withClock(Options options) {
    if (!options.now) options.now = [] { return std::chrono::steady_clock::now(); };
    return options;
}

InputDeviceReader::~InputDeviceReader() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        // The write wakes whichever poll the thread is in, and it sees the wake descriptor ready
        // and returns.
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    if (wake_ >= 0) ::close(wake_);
    // The descriptors are closed only after the join, so the thread cannot be using them.
    if (fd_ >= 0) ::close(fd_);
}

QString InputDeviceReader::problem() const {
    std::lock_guard lock(problemMutex_);
    return problem_;
}

void InputDeviceReader::run() {
    for (;;) {
        step();
        // After a full batch only the wake descriptor is watched for kFloodPause; the device is
        // read on at the next step without waiting for it to become readable.
        if (batchFull_) {
            pollfd stop{wake_, POLLIN, 0};
            const auto pause = static_cast<int>(kFloodPause.count());
            if (::poll(&stop, 1, pause) > 0) return;
            continue;
        }
        std::array<pollfd, 2> entries{pollfd{wake_, POLLIN, 0}, pollfd{fd_, POLLIN, 0}};
        const nfds_t count = fd_ >= 0 ? 2 : 1;
        // An open device, or a descriptor reader, waits without limit for data or the wake. A
        // closed path waits until the retry is due: with a 3000 ms interval and an attempt 1200 ms
        // ago, that is 1800.
        const int timeout = fd_ >= 0 || path_.isEmpty() ? -1 : millisecondsUntilRetry();
        if (::poll(entries.data(), count, timeout) < 0 && errno != EINTR) {
            lose(QStringLiteral("Cannot read input device %1 (%2)").arg(name_, errnoText(errno)));
            return;
        }
        // A wake ends the thread even when the device has records waiting.
        if (entries[0].revents != 0) return;
    }
}

void InputDeviceReader::step() {
    if (fd_ < 0 && !path_.isEmpty() && retryDue()) open();
    batchFull_ = false;
    if (fd_ >= 0 && readable(fd_)) readBatch();
    passDone();
}

bool InputDeviceReader::retryDue() const {
    return !lastAttempt_ || options_.now() - *lastAttempt_ >= options_.retryInterval;
}

int InputDeviceReader::millisecondsUntilRetry() const {
    if (!lastAttempt_) return 0;
    const auto left = *lastAttempt_ + options_.retryInterval - options_.now();
    // Rounding up keeps the thread from waking early and spinning: 0.4 ms left gives 1, not 0.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > 0 ? static_cast<int>(ms) : 0;
}

void InputDeviceReader::open() {
    // The attempt time is stamped before the outcome is known, so failed attempts are also spaced
    // a full interval apart.
    lastAttempt_ = options_.now();
    ++attemptsSoFar_;
    const QByteArray path = encodeFileName(path_);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        held_.releaseAll();
        setProblem(openProblem(name_, error));
        return;
    }
    // Every input device answers the version query; a FIFO, a plain file or /dev/zero, named
    // by mistake, would otherwise be read as one, and some of them never run dry.
    int version = 0;
    if (::ioctl(fd, EVIOCGVERSION, &version) != 0) {
        ::close(fd);
        held_.releaseAll();
        setProblem(QStringLiteral("%1 is not an input device").arg(name_));
        return;
    }
    // Only another program's grab refuses the device: that program would receive every press.
    if (options_.grab && ::ioctl(fd, EVIOCGRAB, 1) != 0 && errno == EBUSY) {
        ::close(fd);
        setProblem(QStringLiteral("Input device %1 is taken by another program").arg(name_));
        return;
    }
    fd_ = fd;
    ++opensSoFar_;
    // Leftover bytes and the drop state belong to the previous descriptor and would corrupt the
    // new stream.
    partial_.clear();
    dropped_ = false;
    // Keys already down when the device opens become held at once, and onPress fires for them.
    syncWithDevice();
    setProblem(QString());
}

void InputDeviceReader::readBatch() {
    constexpr std::size_t kRecord = sizeof(input_event);
    constexpr int kRecordsPerRead = 64;
    // A record cut short by the last read is completed in front of what this read brings, so
    // every record is taken whole from the buffer.
    std::array<char, kRecord * kRecordsPerRead> buffer;
    // At most 1024 / 64 = 16 reads make up one batch.
    for (int reads = 0; reads < kBatchRecords / kRecordsPerRead; ++reads) {
        // Less than a record is ever kept; the bound says so to the compiler too.
        const std::size_t kept = std::min(static_cast<std::size_t>(partial_.size()), kRecord - 1);
        std::copy_n(partial_.cbegin(), kept, buffer.begin());
        // Leftover bytes of a cut record are copied to the front, and the read fills the rest of
        // the buffer behind them.
        const ssize_t count = ::read(fd_, buffer.data() + kept, buffer.size() - kept);
        if (count > 0) {
            const std::size_t filled = kept + static_cast<std::size_t>(count);
            std::size_t used = 0;
            for (; filled - used >= kRecord; used += kRecord) {
                input_event event;
                std::memcpy(&event, buffer.data() + used, kRecord);
                handle(event);
            }
            // Fewer than kRecord bytes remain here; they wait for the next read.
            partial_ = QByteArray(buffer.data() + used, static_cast<qsizetype>(filled - used));
            continue;
        }
        // A read of 0 is the end of a pipe or socket; ENODEV is a device that was unplugged.
        if (count == 0 || errno == ENODEV) {
            lose(QStringLiteral("Input device %1 unplugged").arg(name_));
            return;
        }
        if (errno == EINTR) continue;
        // EAGAIN means everything waiting has been taken, so the batch is not full.
        if (errno == EAGAIN) return;
        lose(QStringLiteral("Input device %1 lost: reading failed (%2)")
                 .arg(name_, errnoText(errno)));
        return;
    }
    // This is reached only when all 16 reads returned data.
    batchFull_ = true;
}

void InputDeviceReader::handle(const input_event& event) {
    // Every record counts, including sync records and unmapped keys, so waitUntil can match what
    // was written.
    ++recordsSoFar_;
    if (event.type == EV_SYN) {
        // After the kernel dropped records for want of buffer space, the next report starts a
        // consistent state again; what is held then has to be asked of the device.
        if (event.code == SYN_DROPPED) {
            dropped_ = true;
        } else if (event.code == SYN_REPORT && dropped_) {
            dropped_ = false;
            syncWithDevice();
        }
        return;
    }
    // Between SYN_DROPPED and the next SYN_REPORT, key records are ignored, because the device
    // query then replaces them.
    if (event.type != EV_KEY || dropped_) return;
    const int number = options_.map.switchFor(event.code);
    // A code that the map does not know maps to 0 and is ignored.
    if (number == 0) return;
    // Value 2 is the autorepeat of a key still held.
    if (event.value == 0)
        held_.release(event.code);
    else if (held_.press(event.code, number) && options_.onPress)
        options_.onPress(number);
}

void InputDeviceReader::syncWithDevice() {
    // One bit per key code: code 30 is bit 6 of byte 3.
    std::array<unsigned char, KEY_MAX / 8 + 1> down{};
    // If the query fails, everything is let go rather than kept held on stale state.
    if (::ioctl(fd_, EVIOCGKEY(down.size()), down.data()) < 0) {
        held_.releaseAll();
        return;
    }
    QHash<int, int> held;
    for (int code = 0; code <= KEY_MAX; ++code) {
        if ((down[static_cast<std::size_t>(code / 8)] & (1u << (code % 8))) == 0) continue;
        if (const int number = options_.map.switchFor(code)) held.insert(code, number);
    }
    const QList<int> wentDown = held_.replace(held);
    if (options_.onPress)
        for (const int number : wentDown) options_.onPress(number);
}

void InputDeviceReader::lose(const QString& why) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    partial_.clear();
    dropped_ = false;
    // Stamping the attempt here makes the next reopen wait a full retry interval after the loss.
    lastAttempt_ = options_.now();
    held_.releaseAll();
    setProblem(why);
}

void InputDeviceReader::setProblem(const QString& why) {
    {
        std::lock_guard lock(problemMutex_);
        // An unchanged reason returns before logging, which gives one console line per change.
        if (problem_ == why) return;
        problem_ = why;
    }
    if (why.isEmpty())
        qCInfo(lcInput).noquote() << QStringLiteral("Input device %1 connected").arg(name_);
    else
        qCWarning(lcInput).noquote() << why;
}

void InputDeviceReader::passDone() {
    {
        std::lock_guard lock(passMutex_);
        // The counters are stored under passMutex_ before the notify, so a waiter's predicate sees
        // the state of a completed pass.
        openAttempts_ = attemptsSoFar_;
        opens_ = opensSoFar_;
        recordsRead_ = recordsSoFar_;
    }
    passed_.notify_all();
}

bool InputDeviceReader::waitUntil(const std::function<bool()>& done,
                                  std::chrono::milliseconds timeout) const {
    std::unique_lock lock(passMutex_);
    // `done` is evaluated with passMutex_ held, both on entry and after each pass.
    return passed_.wait_for(lock, timeout, done);
}
