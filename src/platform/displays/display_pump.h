#pragma once

#include <QObject>
#include <QTimer>
#include <vector>

class SampleFeed;
class SpectrogramDisplay;
class OscilloscopeDisplay;
class SpectrumDisplay;

// Drains a sample feed on the UI thread about sixty times a second and hands what arrived
// to one set of displays. The buffer is allocated once, so a tick never allocates.
class DisplayPump : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 16;
    // Samples taken from the feed per pull; a tick pulls at most kMaxPulls times so that a
    // feed that never runs dry cannot hold the UI thread.
    static constexpr int kBufferSamples = 16384;
    static constexpr int kMaxPulls = 8;

    DisplayPump(SampleFeed& feed, SpectrogramDisplay& spectrogram, OscilloscopeDisplay& scope,
                SpectrumDisplay& spectrum, QObject* parent = nullptr);

    void start();
    void stop();
    const QTimer& timer() const { return timer_; }

    void tick();

private:
    SampleFeed& feed_;
    SpectrogramDisplay& spectrogram_;
    OscilloscopeDisplay& scope_;
    SpectrumDisplay& spectrum_;
    QTimer timer_;
    std::vector<float> buffer_;
};
