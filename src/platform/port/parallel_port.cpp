/*
 * Reaches the first parallel port through ppdev or, on x86, raw port I/O, and maps the addresses
 * callers read onto its three registers. readByte opens the port on demand through ensureOpen,
 * which tries ppdev first and raw I/O second, then reads through readRegister. access_, fd_ and
 * base_ describe the open port, and close resets all three; lastAttempt_ spaces out attempts after
 * a failure, and problem_ holds the latest reason no port can be read.
 */
#include "parallel_port.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
// ioperm, inb and outb come from sys/io.h, which only x86 offers; elsewhere openRawIo fails with
// its own reason.
#define SOUNDBOARD_HAVE_RAW_IO 1
#else
#define SOUNDBOARD_HAVE_RAW_IO 0
#endif

namespace {

std::optional<ParallelRegister> registerAt(std::uint32_t address, std::uint32_t base) {
    if (address < base) return std::nullopt;
    // Only offsets 0, 1 and 2 from the base are registers; an address below the base would wrap
    // around in this unsigned subtraction, hence the check before it.
    switch (address - base) {
        case 0:
            return ParallelRegister::Data;
        case 1:
            return ParallelRegister::Status;
        case 2:
            return ParallelRegister::Control;
        default:
            return std::nullopt;
    }
}

// The base address the kernel gives the port, from /proc; the legacy base when unknown.
std::uint32_t kernelBaseOf(const std::string& device) {
    // The last path part names the /proc entry: "/dev/parport0" reads
    // /proc/sys/dev/parport/parport0/base-addr.
    const QString name = QString::fromStdString(device).section(QLatin1Char('/'), -1);
    QFile file(QStringLiteral("/proc/sys/dev/parport/%1/base-addr").arg(name));
    if (!file.open(QIODevice::ReadOnly)) return ParallelPort::kLegacyBase;
    bool ok = false;
    // Only the first whitespace-separated field of the first line is taken, as a decimal number; a
    // missing file, unparsable text or zero all fall back to the legacy base.
    const uint base =
        QString::fromLatin1(file.readLine()).simplified().section(' ', 0, 0).toUInt(&ok);
    return ok && base > 0 ? base : ParallelPort::kLegacyBase;
}

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

std::optional<ParallelRegister> parallelRegisterFor(std::uint32_t address,
                                                    std::uint32_t claimedBase) {
    // The legacy base is tried first, so 889 always means Status; only an address outside 0x378 to
    // 0x37A is matched against the claimed base.
    if (auto reg = registerAt(address, ParallelPort::kLegacyBase)) return reg;
    return registerAt(address, claimedBase);
}

ParallelPort::ParallelPort() : ParallelPort(Options{}) {}

ParallelPort::ParallelPort(Options options) : options_(std::move(options)) {
    if (!options_.now) options_.now = [] { return std::chrono::steady_clock::now(); };
}

ParallelPort::~ParallelPort() {
    close();
}

std::optional<std::uint8_t> ParallelPort::readByte(std::uint32_t address) {
    if (!ensureOpen()) return std::nullopt;
    const auto reg = parallelRegisterFor(address, base_);
    if (!reg) return std::nullopt;
    return readRegister(*reg);
}

QString ParallelPort::problem() const {
    return problem_;
}

bool ParallelPort::ensureOpen() {
    if (access_ != Access::None) return true;
    const auto now = options_.now();
    // The first call always tries, since lastAttempt_ is empty; after that a missing port is
    // looked for at most once per kRetryInterval, and the calls in between return false with
    // problem_ unchanged.
    if (lastAttempt_ && now - *lastAttempt_ < kRetryInterval) return false;
    lastAttempt_ = now;
    ++openAttempts_;

    QString ppdevWhy;
    if (openPpdev(ppdevWhy)) {
        problem_.clear();
        return true;
    }
    QString rawWhy;
    if (options_.allowRawIo && openRawIo(rawWhy)) {
        problem_.clear();
        return true;
    }
    problem_ = QStringLiteral("No parallel port found: %1").arg(ppdevWhy);
    // When ppdev fails and raw I/O is disabled, rawWhy stays empty and only the ppdev reason is
    // shown.
    if (!rawWhy.isEmpty()) problem_ += QStringLiteral("; %1").arg(rawWhy);
    return false;
}

bool ParallelPort::openPpdev(QString& why) {
    const QString device = QString::fromStdString(options_.device);
    // O_CLOEXEC keeps the descriptor out of child processes; the port is used only once PPCLAIM
    // has succeeded.
    const int fd = ::open(options_.device.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = QStringLiteral("cannot open %1 (%2)").arg(device, errnoText(errno));
        return false;
    }
    // A failed claim closes the descriptor again, so nothing stays open between retries.
    if (::ioctl(fd, PPCLAIM) != 0) {
        why = QStringLiteral("cannot claim %1 (%2)").arg(device, errnoText(errno));
        ::close(fd);
        return false;
    }
    fd_ = fd;
    access_ = Access::Ppdev;
    base_ = kernelBaseOf(options_.device);
    return true;
}

bool ParallelPort::openRawIo(QString& why) {
#if SOUNDBOARD_HAVE_RAW_IO
    if (::ioperm(kLegacyBase, 3, 1) != 0) {
        why = QStringLiteral("no raw port access (%1)").arg(errnoText(errno));
        return false;
    }
    // Without hardware the bus floats and every read gives 0xFF, which would look like a
    // pressed switch; a data register that keeps what was written proves a port is there.
    const auto original = ::inb(kLegacyBase);
    ::outb(0x55, kLegacyBase);
    const bool first = ::inb(kLegacyBase) == 0x55;
    ::outb(0xAA, kLegacyBase);
    const bool second = ::inb(kLegacyBase) == 0xAA;
    ::outb(original, kLegacyBase);
    // Permission is given back when no port answers, leaving the process as it was before the
    // attempt.
    if (!first || !second) {
        ::ioperm(kLegacyBase, 3, 0);
        why = QStringLiteral("nothing answers at 0x378");
        return false;
    }
    access_ = Access::RawIo;
    base_ = kLegacyBase;
    return true;
#else
    why = QStringLiteral("no raw port access on this processor");
    return false;
#endif
}

void ParallelPort::close() {
    // The claim is released before the descriptor is closed.
    if (access_ == Access::Ppdev && fd_ >= 0) {
        ::ioctl(fd_, PPRELEASE);
        ::close(fd_);
    }
#if SOUNDBOARD_HAVE_RAW_IO
    if (access_ == Access::RawIo) ::ioperm(kLegacyBase, 3, 0);
#endif
    fd_ = -1;
    access_ = Access::None;
    // Resetting base_ makes addresses map as if no port were claimed until the next open.
    base_ = kLegacyBase;
}

std::optional<std::uint8_t> ParallelPort::readRegister(ParallelRegister reg) {
    if (access_ == Access::Ppdev) {
        unsigned char value = 0;
        const unsigned long request = reg == ParallelRegister::Data     ? PPRDATA
                                      : reg == ParallelRegister::Status ? PPRSTATUS
                                                                        : PPRCONTROL;
        if (::ioctl(fd_, request, &value) == 0) return value;
        // The device went away (a USB adapter unplugged): look for it again later.
        const QString why = errnoText(errno);
        close();
        // Stamping the attempt time makes the next open wait a full kRetryInterval instead of
        // retrying at the very next read.
        lastAttempt_ = options_.now();
        problem_ = QStringLiteral("Parallel port lost: reading %1 failed (%2)")
                       .arg(QString::fromStdString(options_.device), why);
        return std::nullopt;
    }
#if SOUNDBOARD_HAVE_RAW_IO
    if (access_ == Access::RawIo) {
        const unsigned short offset = reg == ParallelRegister::Data     ? 0
                                      : reg == ParallelRegister::Status ? 1
                                                                        : 2;
        // In raw mode base_ is always the legacy base, so Status is read at base + 1.
        return ::inb(static_cast<unsigned short>(base_ + offset));
    }
#endif
    return std::nullopt;
}
