#pragma once

#include <functional>

class FrameConnector;
class Led;
class QCheckBox;
class QTimer;
class WaveInput;
struct StateFlags;

// Live capture from the sound card input, its timed variant started from the port, the
// overflow LEDs and the frames read-out.
class LiveCapture {
public:
    struct Leds {
        Led& pcmLed1;
        Led& gainLed1;
        Led& pcmLed2;
        Led& gainLed2;
    };

    LiveCapture(Leds leds, QCheckBox& ckbFrames, QTimer& SoundBoard, WaveInput& WaveIn,
                FrameConnector& Connector, StateFlags& flags, std::function<void()> showLiveView);

    void start();
    void stop();
    void timedStart();
    void timedEnd();
    void onOverflow();
    void onFrame();
    void onFramesTick();

private:
    Leds leds_;
    QCheckBox& ckbFrames_;
    QTimer& SoundBoard_;
    WaveInput& WaveIn_;
    FrameConnector& Connector_;
    StateFlags& flags_;
    std::function<void()> showLiveView_;
};
