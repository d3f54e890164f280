#pragma once

#include <QCheckBox>
#include <cstdint>
#include <functional>

class NumberBox;
class PortIo;
class SoundLibrary;
class WaveFile;
struct StateFlags;

// The poll of the push buttons wired to the parallel port's status lines, one read per tick of
// `portTimer`. It keeps nothing between ticks: no edge detection, no debouncing, no queue.
class PortPoll {
public:
    // The status register of the port whose base address is 0x378.
    static constexpr std::uint32_t kStatusAddress = 889;
    static constexpr int kLastCategoryValue = 14;
    static constexpr int kMysteryValue = 15;
    static constexpr int kTimedLiveValue = 16;

    PortPoll(QCheckBox& chkParPort, NumberBox& portVal, PortIo& port, StateFlags& flags,
             SoundLibrary& library, WaveFile& wavFile, std::function<void()> startPlayback,
             std::function<void()> mysteryStartFromPort, std::function<void()> timedLiveStart);

    void onTick();

private:
    void playCategory(int switchNumber);

    QCheckBox& chkParPort_;
    NumberBox& portVal_;
    PortIo& port_;
    StateFlags& flags_;
    SoundLibrary& library_;
    WaveFile& wavFile_;
    std::function<void()> startPlayback_;
    std::function<void()> mysteryStartFromPort_;
    std::function<void()> timedLiveStart_;
};
