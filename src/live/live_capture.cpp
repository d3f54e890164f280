/*
 * Drives live capture from the sound-card input through the shared StateFlags. A plain start sets
 * `busy`, and `stop` sets `userStopped` without clearing it. A timed run also runs the SoundBoard
 * timer, and `timedEnd` clears `busy`. Overflow LEDs latch until the next frame arrives, and a
 * periodic tick rewrites the frames read-out.
 */
#include "live/live_capture.h"

#include <QCheckBox>
#include <QTimer>

#include "flags/state_flags.h"
#include "platform/audio/audio_devices.h"
#include "platform/controls/led.h"

LiveCapture::LiveCapture(Leds leds, QCheckBox& ckbFrames, QTimer& SoundBoard, WaveInput& WaveIn,
                         FrameConnector& Connector, StateFlags& flags,
                         std::function<void()> showLiveView)
    : leds_(leds),
      ckbFrames_(ckbFrames),
      SoundBoard_(SoundBoard),
      WaveIn_(WaveIn),
      Connector_(Connector),
      flags_(flags),
      showLiveView_(std::move(showLiveView)) {}

void LiveCapture::start() {
    showLiveView_();
    // The rate has to be set before the input starts.
    WaveIn_.setSampleRate(flags_.sampleRate);
    WaveIn_.start();
    flags_.busy = true;
}

void LiveCapture::stop() {
    WaveIn_.stop();
    flags_.userStopped = true;
}

// `liveTimed` is set before `start()` so that `timedEnd` recognises the run even if it fires at
// once.
void LiveCapture::timedStart() {
    flags_.liveTimed = true;
    SoundBoard_.start();
    start();
}

void LiveCapture::timedEnd() {
    // This does nothing for a capture that was started without the timer.
    if (!flags_.liveTimed) return;
    WaveIn_.stop();
    flags_.liveTimed = false;
    flags_.busy = false;
    SoundBoard_.stop();
}

void LiveCapture::onOverflow() {
    flags_.overflowLit = true;
    leds_.pcmLed1.setLit(true);
    leds_.pcmLed2.setLit(true);
}

void LiveCapture::onFrame() {
    // The flag makes the LED writes happen once per overflow rather than on every frame.
    if (!flags_.overflowLit) return;
    leds_.pcmLed1.setLit(false);
    leds_.gainLed1.setLit(false);
    leds_.pcmLed2.setLit(false);
    leds_.gainLed2.setLit(false);
    flags_.overflowLit = false;
}

void LiveCapture::onFramesTick() {
    const bool readOutOn = ckbFrames_.checkState() != Qt::Unchecked;
    const std::int32_t n = Connector_.frameCount();
    // The label is rewritten only when the count changed and the read-out is ticked, and
    // `lastFrames` keeps its old value while the read-out is off.
    if (n != flags_.lastFrames && readOutOn) {
        const std::int32_t m = Connector_.frameCount();
        // One blank before the number, and one more where a sign would stand.
        const QString number =
            m < 0 ? QString::number(m) : QStringLiteral(" ") + QString::number(m);
        // 25 becomes "  25 frames/s" and -7 becomes " -7 frames/s".
        ckbFrames_.setText(QStringLiteral(" ") + number + QStringLiteral(" frames/s"));
        flags_.lastFrames = m;
    }
    // The count is reset on every tick, even with the read-out off, so each reading covers exactly
    // one tick.
    Connector_.resetFrameCount();
}
