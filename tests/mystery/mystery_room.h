#pragma once

#include <QTimer>

#include "mystery/mystery_game.h"
#include "platform/controls/number_box.h"
#include "triggers/board_fixture.h"

// The game with the window's three timers at their start-up intervals, the answer wait box at
// its start-up value 5 (maximum 10), a real library and the playback doubles.
struct MysteryRoom {
    MysteryRoom() {
        MysteryTimer1.setInterval(2500);
        MysteryTimer2.setInterval(2500);
        MysteryTimer3.setInterval(3000);
        ansWait.setRange(0, 10);
        ansWait.setValue(5);
    }

    void setWait(int seconds) {
        ansWait.setValue(seconds);
        game.onAnswerWaitChanged();
    }
    // Runs the remaining steps of a game in the order the timers would fire them.
    void runToEnd() {
        if (MysteryTimer1.isActive()) game.onTimer1();
        if (MysteryTimer2.isActive()) game.onTimer2();
        if (MysteryTimer3.isActive()) game.onTimer3();
    }
    bool anyTimerActive() const {
        return MysteryTimer1.isActive() || MysteryTimer2.isActive() || MysteryTimer3.isActive();
    }
    bool fieldsShown() const {
        MysteryAnswer* w = game.answerWindow();
        return w->catName->isVisibleTo(w) && w->specificName->isVisibleTo(w) &&
               w->folderNm->isVisibleTo(w) && w->fileNm->isVisibleTo(w);
    }
    bool fieldsHidden() const {
        MysteryAnswer* w = game.answerWindow();
        return w->catName->isHidden() && w->specificName->isHidden() && w->folderNm->isHidden() &&
               w->fileNm->isHidden();
    }
    QString text() const { return game.answerWindow()->mainText->text(); }

    Board board;
    QTimer MysteryTimer1;
    QTimer MysteryTimer2;
    QTimer MysteryTimer3;
    NumberBox ansWait;
    MysteryGame game{MysteryTimer1,
                     MysteryTimer2,
                     MysteryTimer3,
                     ansWait,
                     board.pelagonFolder,
                     board.cmdStopFile,
                     *board.library,
                     board.wavFile,
                     board.rng,
                     board.flags,
                     board.playback.startFn(),
                     board.playback.stopFn()};
};
