#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "audio_devices.h"
#include "console_notes.h"
#include "loudness_gain.h"
#include "platform/analysis/limits.h"
#include "playback_generations.h"
#include "stream_taps.h"
#include "wave_reader.h"

class CaptureStream;
class PlaybackStream;
namespace audio {
class LoudnessQueue;
}

// The loudness of the file chain. With normalisation on it owns the measuring queue, which walks
// the library in the background and measures a triggered sound first; with it off there is no
// queue and no thread work, and every sound plays at 0 dB under the ceiling.
class EngineLoudness : public QObject, public LibrarySounds {
    Q_OBJECT
public:
    explicit EngineLoudness(const audio::LoudnessSettings& settings, QObject* parent = nullptr);
    ~EngineLoudness() override;
    EngineLoudness(const EngineLoudness&) = delete;
    EngineLoudness& operator=(const EngineLoudness&) = delete;

    void setLibrary(const QStringList& files) override;
    // A sound is about to play: measured before the rest when it is not known yet.
    void measureFirst(const QString& path);
    // The gain `path` plays at now: 0 dB while it is not measured yet.
    double soundGainDb(const QString& path) const;
    // Any thread: the gain `path` plays at, once it is final; empty while its measure is due.
    std::optional<double> settledGainDb(const QString& path) const;
    // `hook` runs on the measuring thread as soon as a pressed sound's gain is known; null for
    // none, and once this returns the old hook runs no more.
    void onTriggeredSettled(std::function<void()> hook);
    const audio::LoudnessSettings& settings() const { return settings_; }
    // Null when normalisation is off.
    audio::LoudnessQueue* queue() { return queue_.get(); }

signals:
    void measured(const QString& path);

private:
    audio::LoudnessSettings settings_;
    std::unique_ptr<audio::LoudnessQueue> queue_;
};

class EngineWaveFile : public WaveFile {
public:
    // What goes wrong is said on `notes`, or on the file's own when none is given.
    explicit EngineWaveFile(ConsoleNotes* notes = nullptr) : notes_(notes ? notes : &ownNotes_) {}
    void setFileName(const QString& path) override;
    QString fileName() const override { return name_; }
    int sampleRate() const override { return rate_; }
    void setPosition(std::int64_t frame) override { position_ = frame < 0 ? 0 : frame; }
    std::int64_t position() const { return position_; }
    std::int64_t frames() const { return frames_; }
    int channels() const { return channels_; }
    // A fresh reader of the loaded file at the current position, or null when nothing playable
    // is loaded (no file, no frames left, the file vanished or went bad since it was loaded).
    std::unique_ptr<WaveReader> openForPlayback() const;

private:
    ConsoleNotes ownNotes_;
    ConsoleNotes* notes_;
    QString name_;
    int rate_ = analysis::kDefaultSampleRate;
    int channels_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t position_ = 0;
};

class EngineWaveOutput : public WaveOutput {
    Q_OBJECT
public:
    EngineWaveOutput(EngineWaveFile& file, PlaybackStream& playback, EngineConnector& connector,
                     EngineLoudness& loudness, QObject* parent = nullptr);
    void start() override;
    void stop() override;
    bool lastPlaybackPlayed() const override { return lastPlayed_; }
    // Every source opened for playback passes through `filter` first; null for none.
    void setFrameSourceFilter(
        std::function<std::unique_ptr<FrameSource>(std::unique_ptr<FrameSource>)> filter) {
        filter_ = std::move(filter);
    }

private:
    void postEnd(std::uint64_t generation, bool played);
    void deliverEnd(std::uint64_t generation, bool played);
    void measured(const QString& path);

    EngineWaveFile& file_;
    PlaybackStream& playback_;
    EngineConnector& connector_;
    EngineLoudness& loudness_;
    QString playing_;  // the file of the current generation
    PlaybackGenerations generations_;
    std::function<std::unique_ptr<FrameSource>(std::unique_ptr<FrameSource>)> filter_;
    bool lastPlayed_ = false;
};

class EngineWaveInput : public WaveInput {
    Q_OBJECT
public:
    EngineWaveInput(CaptureStream& capture, EngineConnector& connector, QObject* parent = nullptr);
    void setSampleRate(int rate) override { rate_ = rate; }
    int sampleRate() const { return rate_; }
    void start() override;
    void stop() override;

private:
    CaptureStream& capture_;
    EngineConnector& connector_;
    int rate_ = analysis::kDefaultSampleRate;
};
