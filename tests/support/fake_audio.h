#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "platform/audio/audio_devices.h"
#include "platform/controls/file_chooser.h"
#include "support/call_log.h"

// Test doubles of the sound components. Each one records what it is told to do, in order,
// into one shared log so that tests can check the order across components; reads are not
// logged, so a handler may read as often as it likes.

class FakeWaveFile : public WaveFile {
public:
    explicit FakeWaveFile(CallLog& log) : log_(log) {}
    void setFileName(const QString& path) override {
        log_.add(QStringLiteral("wavFile.setFileName(%1)").arg(path));
        lastSet = path;
        ++sets;
        name_ = unplayable.contains(path) ? QString() : path;
        if (!name_.isEmpty() && rates.contains(path)) rate = rates.value(path);
    }
    QString fileName() const override { return name_; }
    int sampleRate() const override { return rate; }
    void setPosition(std::int64_t frame) override {
        log_.add(QStringLiteral("wavFile.setPosition(%1)").arg(frame));
    }

    QStringList unplayable;     // paths that load nothing
    QHash<QString, int> rates;  // sample rate per path; others keep the last rate
    int rate = 22050;
    QString lastSet;  // the last path given, loaded or not
    int sets = 0;

private:
    CallLog& log_;
    QString name_;
};

class FakeVolumeStage : public VolumeStage {
public:
    void setLevel(int level) override { level_ = level; }
    int level() const override { return level_; }

private:
    int level_ = 16384;
};

class FakeWaveOutput : public WaveOutput {
public:
    explicit FakeWaveOutput(CallLog& log) : log_(log) {}
    void start() override { log_.add(QStringLiteral("wavOut.start")); }
    void stop() override { log_.add(QStringLiteral("wavOut.stop")); }
    bool lastPlaybackPlayed() const override { return played; }
    void end() { emit playbackEnded(); }

    bool played = true;  // what lastPlaybackPlayed answers

private:
    CallLog& log_;
};

// Keeps every list of the library's sounds it is told, in order; not logged, so the shared log
// reads as it does for a board without one.
class FakeLibrarySounds : public LibrarySounds {
public:
    void setLibrary(const QStringList& files) override { libraries << files; }
    QList<QStringList> libraries;
};

class FakeWaveInput : public WaveInput {
public:
    explicit FakeWaveInput(CallLog& log) : log_(log) {}
    void setSampleRate(int rate) override {
        log_.add(QStringLiteral("WaveIn.setSampleRate(%1)").arg(rate));
    }
    void start() override { log_.add(QStringLiteral("WaveIn.start")); }
    void stop() override { log_.add(QStringLiteral("WaveIn.stop")); }

private:
    CallLog& log_;
};

// Frame counts are queued: each read takes the next one (the last repeats).
class FakeFrameConnector : public FrameConnector {
public:
    std::int32_t frameCount() const override {
        const std::int32_t n = counts.isEmpty() ? 0 : counts.first();
        if (counts.size() > 1) counts.removeFirst();
        return n;
    }
    void resetFrameCount() override { ++resets; }
    void pass() { emit frame(); }

    mutable QList<std::int32_t> counts;
    int resets = 0;
};

class FakeFileChooser : public FileChooser {
public:
    bool run() override {
        ++runs;
        return accept;
    }
    QString fileName() const override { return chosen; }

    bool accept = false;
    QString chosen;
    int runs = 0;
};
