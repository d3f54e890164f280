/*
 * Builds the board model over the faked devices, with the rig's temporary folder as library root,
 * and gives tests ways to reach the model's timers, finish a game in timer order, and lay out
 * category folders and files on disk.
 */
#include "support/board_fixture.h"

#include <QDir>
#include <QFile>
#include <utility>

BoardRig::BoardRig() : BoardRig(BoardModel::Controls{}) {}

BoardRig::BoardRig(const BoardModel::Controls& controls, std::vector<SwitchSource*> switches,
                   SwitchSource* keys, SoundRoute* route, LibraryChanges* libraryChanges) {
    BoardModel::Controls start = controls;
    // An empty root in the given controls means the rig's temporary folder, with its trailing
    // slash.
    if (start.libraryRoot.isEmpty()) start.libraryRoot = root();
    BoardModel::Devices wired = devices();
    wired.switches = std::move(switches);
    wired.librarySounds = &librarySounds;
    wired.keys = keys;
    wired.journal = &usage;
    // The model's clock reads clockMs, so a test moves time by setting that field.
    wired.clock = [this] { return clockMs; };
    wired.route = route;
    wired.libraryChanges = libraryChanges;
    // The one fake view is passed twice, as the board's view and as its display view.
    model_ = std::make_unique<BoardModel>(std::move(wired), view, view, start);
}

// Looks the timer up among the model's children by object name; an unknown name trips the
// assertion.
QTimer& BoardRig::timer(const char* name) const {
    auto* found = model_->findChild<QTimer*>(QString::fromLatin1(name));
    Q_ASSERT(found != nullptr);
    return *found;
}

bool BoardRig::anyMysteryTimerActive() const {
    return timer("MysteryTimer1").isActive() || timer("MysteryTimer2").isActive() ||
           timer("MysteryTimer3").isActive();
}

// Steps run in order 1, 2, 3 and each only if its timer is active, so a step that starts the next
// timer has it run in the same call.
void BoardRig::runMysteryToEnd() {
    if (timer("MysteryTimer1").isActive()) model_->mysteryTimer1();
    if (timer("MysteryTimer2").isActive()) model_->mysteryTimer2();
    if (timer("MysteryTimer3").isActive()) model_->mysteryTimer3();
}

QString BoardRig::folder(int switchNumber) const {
    return SoundLibrary::categoryFolder(root(), switchNumber);
}

QString BoardRig::soundPath(int switchNumber, const QString& sound) const {
    return folder(switchNumber) + QLatin1Char('/') + sound;
}

QString BoardRig::addCategory(int switchNumber, const QString& label, const QStringList& sounds) {
    const QString path = folder(switchNumber);
    QDir().mkpath(path);
    if (!label.isEmpty()) touch(path + QLatin1Char('/') + label + QStringLiteral(".txt"));
    for (const QString& sound : sounds) touch(path + QLatin1Char('/') + sound);
    return path;
}

void BoardRig::touch(const QString& path) {
    QFile file(path);
    // The result of the open is dropped; opening for writing creates an empty file, or empties one
    // that exists.
    static_cast<void>(file.open(QIODevice::WriteOnly));
}
