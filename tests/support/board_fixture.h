#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <vector>

#include "board/board_model.h"
#include "support/fake_audio.h"
#include "support/fake_board_devices.h"
#include "support/fake_journal.h"
#include "support/fake_view.h"

// The board model with every device faked, a fake view, and a real library root in a
// temporary folder; all thirty selection boxes start checked, the port check box off. The
// doubles share one log, the random source's draws included; the usage record goes to a fake
// journal, and a capture's length is measured on a clock the test sets. Start-up is not run: each
// test starts from the created state.
class BoardRig : public FakeBoardDevices {
public:
    BoardRig();
    // With the switch sources beside the port, where sound goes and the library's changes on
    // disk given; none of them by default.
    explicit BoardRig(const BoardModel::Controls& controls,
                      std::vector<SwitchSource*> switches = {}, SwitchSource* keys = nullptr,
                      SoundRoute* route = nullptr, LibraryChanges* libraryChanges = nullptr);

    BoardModel& board() { return *model_; }
    // One of the model's timers, by its window name.
    QTimer& timer(const char* name) const;
    bool anyMysteryTimerActive() const;
    // Runs the remaining steps of a game in the order the timers would fire them.
    void runMysteryToEnd();

    QString root() const { return dir.path() + QLatin1Char('/'); }
    QString folder(int switchNumber) const;
    QString soundPath(int switchNumber, const QString& sound) const;
    // Creates Switch_n with an optional label file and the given sound files; returns the
    // folder's path as the board forms it.
    QString addCategory(int switchNumber, const QString& label, const QStringList& sounds);
    static void touch(const QString& path);

    QTemporaryDir dir;
    FakeLibrarySounds librarySounds;
    FakeView view{log};
    FakeJournal usage;
    qint64 clockMs = 0;

private:
    std::unique_ptr<BoardModel> model_;
};
