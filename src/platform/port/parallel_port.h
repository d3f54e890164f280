#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "port_io.h"

// The three registers of a standard parallel port, at base + 0, base + 1 and base + 2.
enum class ParallelRegister { Data, Status, Control };

// Which register of the claimed port an I/O address means. The program addresses the first
// parallel port by its legacy base 0x378 (889 is its status register); a port the system placed
// elsewhere (a PCI card) answers both to the legacy addresses and to its own base. Every other
// address maps to nothing.
std::optional<ParallelRegister> parallelRegisterFor(std::uint32_t address,
                                                    std::uint32_t claimedBase);

// The first parallel port on Linux: the kernel's ppdev driver (open, claim, read the
// registers), or, where that device is absent, raw port I/O when the process is allowed it and
// a port answers at the legacy base. Opened at the first read; when no port is available it is
// tried again only after a retry interval, so a 100 ms poll does not hammer the system. Never
// throws, never crashes without hardware or permission.
class ParallelPort : public PortIo {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::uint32_t kLegacyBase = 0x378;
    static constexpr std::chrono::seconds kRetryInterval{5};

    struct Options {
        std::string device = "/dev/parport0";
        bool allowRawIo = true;
        Clock now;  // steady_clock::now when empty
    };

    ParallelPort();
    explicit ParallelPort(Options options);
    ~ParallelPort() override;
    ParallelPort(const ParallelPort&) = delete;
    ParallelPort& operator=(const ParallelPort&) = delete;

    std::optional<std::uint8_t> readByte(std::uint32_t address) override;
    QString problem() const override;

    // How many times the port has been looked for; lets the retry policy be checked.
    int openAttempts() const { return openAttempts_; }

private:
    enum class Access { None, Ppdev, RawIo };

    bool ensureOpen();
    bool openPpdev(QString& why);
    bool openRawIo(QString& why);
    void close();
    std::optional<std::uint8_t> readRegister(ParallelRegister reg);

    Options options_;
    Access access_ = Access::None;
    int fd_ = -1;
    std::uint32_t base_ = kLegacyBase;
    QString problem_;
    int openAttempts_ = 0;
    std::optional<std::chrono::steady_clock::time_point> lastAttempt_;
};
