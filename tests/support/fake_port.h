#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/port/port_io.h"

// A parallel port fed by the test. Queued bytes are read one per call, then the held byte
// answers every read (a switch held closed). disconnect() makes every read fail, as on a machine
// without a port, until reconnect() or setByte() brings it back.
class FakePort : public PortIo {
public:
    explicit FakePort(std::uint8_t held = 0) : held_(held) {}

    void setByte(std::uint8_t value) {
        held_ = value;
        connected_ = true;
    }
    void queue(std::uint8_t value) { queued_.push_back(value); }
    void disconnect(QString why = QStringLiteral("No parallel port found")) {
        problem_ = std::move(why);
        connected_ = false;
    }
    void reconnect() { connected_ = true; }

    std::optional<std::uint8_t> readByte(std::uint32_t address) override {
        addresses_.push_back(address);
        if (!connected_) return std::nullopt;
        if (!queued_.empty()) {
            const std::uint8_t value = queued_.front();
            queued_.pop_front();
            return value;
        }
        return held_;
    }
    QString problem() const override { return connected_ ? QString() : problem_; }

    int reads() const { return static_cast<int>(addresses_.size()); }
    const std::vector<std::uint32_t>& addresses() const { return addresses_; }

private:
    std::uint8_t held_;
    std::deque<std::uint8_t> queued_;
    bool connected_ = true;
    QString problem_;
    std::vector<std::uint32_t> addresses_;
};
