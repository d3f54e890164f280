#pragma once

#include <QString>
#include <cstdint>

#include "platform/input/switch_source.h"
#include "port_io.h"

// The push buttons wired to the parallel port's status lines, as one switch source: each poll
// reads the status byte once, whose bits 3 to 7 form the value (the three low bits are unused
// lines). After a read that fails the source has no value, keeps the last one read, and says
// why.
class PortSwitchSource : public SwitchSource {
public:
    // The status register of the port whose base address is 0x378.
    static constexpr std::uint32_t kStatusAddress = 889;

    explicit PortSwitchSource(PortIo& port) : port_(port) {}

    void poll() override;
    bool hasValue() const override { return hasValue_; }
    // The value the status lines form, 0 to 31: a port shows one switch as a number.
    int lowestHeld() const override { return value_; }
    QString name() const override;
    QString problem() const override { return problem_; }

private:
    PortIo& port_;
    bool hasValue_ = true;
    int value_ = 0;
    QString problem_;
};
