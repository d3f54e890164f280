#pragma once

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <memory>

#include "flags/state_flags.h"
#include "library/sound_library.h"
#include "platform/audio/audio_devices.h"
#include "support/scripted_random.h"

// One log shared by the doubles, so a test can see the order of the calls a handler makes.
struct EventLog {
    QStringList events;
    void add(const QString& event) { events << event; }
};

// The shared generator as the rooms see it: pinned values from ScriptedRandom, each draw and
// reseed written to the log.
class LoggedRandom : public RandomSource {
public:
    LoggedRandom(EventLog& log, ScriptedRandom& values) : log_(log), values_(values) {}
    double next() override {
        log_.add(QStringLiteral("draw"));
        return values_.next();
    }
    void reseedFromClock() override {
        log_.add(QStringLiteral("reseed"));
        values_.reseedFromClock();
    }

private:
    EventLog& log_;
    ScriptedRandom& values_;
};

// The wave file: remembers the name it was given and reads it back, unless the test has
// marked that file unplayable (then nothing counts as loaded).
class FakeWaveFile : public WaveFile {
public:
    explicit FakeWaveFile(EventLog& log) : log_(log) {}

    void setFileName(const QString& path) override {
        log_.add(QStringLiteral("set ") + path);
        name_ = path;
        ++sets_;
    }
    QString fileName() const override {
        log_.add(QStringLiteral("read"));
        return unplayable_.contains(name_) ? QString() : name_;
    }
    int sampleRate() const override { return 22050; }
    void setPosition(std::int64_t) override {}

    void markUnplayable(const QString& path) { unplayable_.insert(path); }
    QString lastSet() const { return name_; }
    int sets() const { return sets_; }

private:
    EventLog& log_;
    QString name_;
    QSet<QString> unplayable_;
    int sets_ = 0;
};

// Start and stop playback as the playback room does them, reduced to what the triggers and
// the game can observe: the Stop button's enabled state and the flags.
class FakePlayback {
public:
    FakePlayback(EventLog& log, StateFlags& flags, QPushButton& cmdStopFile)
        : log_(log), flags_(flags), cmdStopFile_(cmdStopFile) {}

    std::function<void()> startFn() {
        return [this] { start(); };
    }
    std::function<void()> stopFn() {
        return [this] { stop(); };
    }

    void start() {
        if (beforeStart) beforeStart();
        log_.add(QStringLiteral("start"));
        ++starts;
        cmdStopFile_.setEnabled(true);
        flags_.userStopped = false;
        flags_.busy = true;
    }
    void stop() {
        if (beforeStop) beforeStop();
        log_.add(QStringLiteral("stop"));
        ++stops;
        flags_.userStopped = true;
        cmdStopFile_.setEnabled(false);
    }
    // The output device's end of playback, with no loop: `busy` is left set during a game.
    void end() {
        log_.add(QStringLiteral("end"));
        cmdStopFile_.setEnabled(false);
        if (!flags_.mysteryActive) flags_.busy = false;
    }

    int starts = 0;
    int stops = 0;
    std::function<void()> beforeStart;
    std::function<void()> beforeStop;

private:
    EventLog& log_;
    StateFlags& flags_;
    QPushButton& cmdStopFile_;
};

// A real library root in a temporary folder with the controls the library and the rooms
// read; all thirty selection boxes start checked and the Stop button disabled.
class Board {
public:
    Board() {
        pelagonFolder.setText(dir.path() + QLatin1Char('/'));
        for (std::size_t i = 0; i < 30; ++i) {
            buttons[i] = std::make_unique<QPushButton>();
            cmdS[i] = buttons[i].get();
            boxes[i] = std::make_unique<QCheckBox>();
            boxes[i]->setChecked(true);
            chkS[i] = boxes[i].get();
        }
        cmdStopFile.setEnabled(false);
        library =
            std::make_unique<SoundLibrary>(pelagonFolder, WAVfileName, cmdS, chkS, flags, rng);
    }

    // The first word of each logged event, in order.
    QStringList steps() const {
        QStringList words;
        for (const QString& event : log.events) words << event.section(QLatin1Char(' '), 0, 0);
        return words;
    }

    // Creates Switch_n with an optional label file and the given sound files; returns the
    // folder's path as the library forms it.
    QString addCategory(int n, const QString& label, const QStringList& sounds) {
        const QString folder = library->categoryFolder(n);
        QDir().mkpath(folder);
        if (!label.isEmpty()) touch(folder + QLatin1Char('/') + label + QStringLiteral(".txt"));
        for (const QString& sound : sounds) touch(folder + QLatin1Char('/') + sound);
        return folder;
    }
    QString soundPath(int n, const QString& sound) const {
        return library->categoryFolder(n) + QLatin1Char('/') + sound;
    }
    QCheckBox& box(int k) { return *boxes[static_cast<std::size_t>(k)]; }

    QTemporaryDir dir;
    QLineEdit pelagonFolder;
    QLineEdit WAVfileName;
    std::array<std::unique_ptr<QPushButton>, 30> buttons;
    std::array<QPushButton*, 30> cmdS{};
    std::array<std::unique_ptr<QCheckBox>, 30> boxes;
    std::array<QCheckBox*, 30> chkS{};
    StateFlags flags;
    ScriptedRandom random;
    EventLog log;
    LoggedRandom rng{log, random};
    FakeWaveFile wavFile{log};
    QPushButton cmdStopFile;
    FakePlayback playback{log, flags, cmdStopFile};
    std::unique_ptr<SoundLibrary> library;

private:
    static void touch(const QString& path) {
        QFile file(path);
        static_cast<void>(file.open(QIODevice::WriteOnly));
    }
};
