#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// The port-I/O layer: reads one byte from an I/O port address (`DlPortReadPortUchar`).
class PortIo {
public:
    virtual ~PortIo() = default;
    // nullopt when the port cannot be read (no hardware, no permission, an address this layer
    // does not map).
    virtual std::optional<std::uint8_t> readByte(std::uint32_t address) = 0;
    // One line saying why no port can be read; empty while it can.
    virtual QString problem() const = 0;
};
