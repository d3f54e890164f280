#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

// What the window's handlers call on the sound components. Every call returns at once and
// normally, whatever the device or file; notifications arrive on the UI thread.

// The wave file reader of the file chain (`wavFile`).
class WaveFile {
public:
    virtual ~WaveFile() = default;
    // Loads the file's header; an empty or unreadable path leaves nothing loaded.
    virtual void setFileName(const QString& path) = 0;
    // Non-empty exactly while a file is loaded.
    virtual QString fileName() const = 0;
    // The loaded file's rate; with nothing loaded, the rate of the last file loaded
    // (22050 before any).
    virtual int sampleRate() const = 0;
    virtual void setPosition(std::int64_t frame) = 0;
};

// The gain between the wave file and the output device (`volumeStage`), 0 to 32768.
class VolumeStage {
public:
    virtual ~VolumeStage() = default;
    virtual void setLevel(int level) = 0;
    virtual int level() const = 0;
};

// The wave output device (`wavOut`).
class WaveOutput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Plays the loaded file from its current position. With nothing playable loaded,
    // playbackEnded follows at once.
    virtual void start() = 0;
    virtual void stop() = 0;
    // Whether the playback that raised the last playbackEnded handed at least one frame to the
    // sound server; false when its start failed or it had nothing to play.
    virtual bool lastPlaybackPlayed() const = 0;

signals:
    // The file ran out (after its last sample was heard), or playback was stopped.
    void playbackEnded();
};

// The wave input device (`WaveIn`): 16-bit capture from the default input.
class WaveInput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setSampleRate(int rate) = 0;
    virtual void start() = 0;
    // Also what shut-down calls: a stopped capture holds nothing open.
    virtual void stop() = 0;
};

// What hears of the library's sounds (`loudness`): every sound file of every category, each time
// the board reads the library's captions, so their loudness can be measured before they play.
class LibrarySounds {
public:
    virtual ~LibrarySounds() = default;
    virtual void setLibrary(const QStringList& files) = 0;
};

// A connector's frame counter and frame notification (`Connector`, `fileConnector`).
class FrameConnector : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::int32_t frameCount() const = 0;
    virtual void resetFrameCount() = 0;

signals:
    void frame();
};
