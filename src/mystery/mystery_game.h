#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <functional>

#include "mystery/mystery_answer.h"

class NumberBox;
class RandomSource;
class SoundLibrary;
class WaveFile;
struct StateFlags;

// The timed guessing game: a random sound of a random selected category plays, the answer
// window asks, warns at half the answer wait, reveals at its end and hides three seconds
// later. Each of the three timers runs once and then disables itself; `busy` stays set from
// the game's start until the window hides, so the port switches wait for the whole game.
class MysteryGame {
public:
    static constexpr int kHideDelayMs = 3000;

    MysteryGame(QTimer& MysteryTimer1, QTimer& MysteryTimer2, QTimer& MysteryTimer3,
                NumberBox& ansWait, QLineEdit& pelagonFolder, QPushButton& cmdStopFile,
                SoundLibrary& library, WaveFile& wavFile, RandomSource& random, StateFlags& flags,
                std::function<void()> startPlayback, std::function<void()> stopPlayback);
    ~MysteryGame();
    MysteryGame(const MysteryGame&) = delete;
    MysteryGame& operator=(const MysteryGame&) = delete;

    // The Mystery button: reseeds the generator and stops a playing file after the draw.
    void startFromButton();
    // Port value 15: neither reseeds nor stops what plays.
    void startFromPort();
    void onTimer1();
    void onTimer2();
    void onTimer3();
    void onAnswerWaitChanged();

    MysteryAnswer* answerWindow() const;
    void unloadAnswer();

    // The interval of the first two timers for an answer wait of `seconds`: half the wait, and
    // never below 0 so that every game still reaches its end and releases `busy`.
    static int halfWaitMs(int seconds);

private:
    void start(bool fromButton);
    MysteryAnswer& answer();

    QTimer& MysteryTimer1_;
    QTimer& MysteryTimer2_;
    QTimer& MysteryTimer3_;
    NumberBox& ansWait_;
    QLineEdit& pelagonFolder_;
    QPushButton& cmdStopFile_;
    SoundLibrary& library_;
    WaveFile& wavFile_;
    RandomSource& random_;
    StateFlags& flags_;
    std::function<void()> startPlayback_;
    std::function<void()> stopPlayback_;

    // What the draw yielded when the current game started; the reveal shows this and not
    // whatever a later scan has left in the shared names.
    QString answerLabel_;
    QString answerFileName_;
    QPointer<MysteryAnswer> answer_;
};
