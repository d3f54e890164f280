#include <QtTest>
#include <chrono>

#include "platform/input/key_held_state.h"
#include "support/board_fixture.h"

// Presses acted on as they happen: a key that puts a switch down wakes the poll at once, under
// the tick's rules, while the port is read only at its ticks.
class SwitchPressesTest : public QObject {
    Q_OBJECT

private slots:
    void pressesAgainstTicks_data();
    void pressesAgainstTicks();
};

namespace {

using namespace std::chrono_literals;

int keyFor(int switchNumber) {
    constexpr int kKeys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6,
                             Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0, Qt::Key_Q, Qt::Key_W,
                             Qt::Key_E, Qt::Key_R, Qt::Key_M, Qt::Key_L};
    return kKeys[switchNumber - 1];
}

// The board with the window's keys, debounced by a driven clock, and categories 1 and 2 with a
// sound each, 3 with none.
struct Room {
    explicit Room(bool portOn)
        : keys(SwitchMap::defaultKeys(),
               {.debounce = 30ms,
                .now = [this] { return now; },
                .onPress = [this](int) { rig.board().switchPressed(); }}),
          rig(BoardModel::Controls{}, {&keys}) {
        rig.board().portCheckChanged(portOn ? Qt::Checked : Qt::Unchecked);
        rig.addCategory(1, QStringLiteral("One"), {QStringLiteral("one.wav")});
        rig.addCategory(2, QStringLiteral("Two"), {QStringLiteral("two.wav")});
        rig.addCategory(3, QStringLiteral("Three"), {});
        // Draws that reach every folder, whatever order the listing gives.
        rig.random.setValues({0.0, 0.4, 0.8});
    }

    // Runs one step of a script and says what it started, if anything.
    QString step(const QString& word) {
        const int starts = int(rig.log.calls.count(QStringLiteral("wavOut.start")));
        const int captures = int(rig.log.calls.count(QStringLiteral("WaveIn.start")));
        const bool game = rig.board().mysteryActive();
        const int number = word.mid(1).toInt();
        switch (word.at(0).toLatin1()) {
        case 'k': keys.keyPressed(keyFor(number), false); break;
        case '^': keys.keyReleased(keyFor(number), false); break;
        case 'r': keys.keyPressed(keyFor(number), true); break;
        case '+': now += std::chrono::milliseconds(number); break;
        case 'p': rig.port.setByte(static_cast<std::uint8_t>(number * 8)); break;
        case 't': rig.board().portTick(); ++ticks; break;
        case 'e': rig.wavOut.end(); break;
        case 'g': rig.runMysteryToEnd(); break;
        case 'x': rig.board().timedLiveEnd(); break;
        default: qFatal("unknown step %s", qPrintable(word));
        }
        if (!game && rig.board().mysteryActive()) return QStringLiteral("game");
        if (int(rig.log.calls.count(QStringLiteral("WaveIn.start"))) > captures)
            return QStringLiteral("live");
        if (int(rig.log.calls.count(QStringLiteral("wavOut.start"))) > starts) {
            const QString played = rig.wavFile.lastSet.mid(rig.root().size());
            return QStringLiteral("play") + played.section(QLatin1Char('/'), 0, 0).mid(7);
        }
        return {};
    }

    std::chrono::steady_clock::time_point now{};
    KeyHeldState keys;
    BoardRig rig;
    int ticks = 0;
};

}  // namespace

void SwitchPressesTest::pressesAgainstTicks_data() {
    // Steps: kN a key for switch N goes down, ^N it comes up, rN an autorepeat, +N the clock
    // moves N ms, pN the port shows switch N, t the port's tick, e the sound ends, g a game
    // runs to its end, x a timed capture ends. What acted: each step that started something.
    QTest::addColumn<bool>("portOn");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("acted");

    QTest::newRow("a key acts at once") << true << "k1"
                                        << "k1>play1";
    QTest::newRow("no second action on the next ticks") << true << "k1 +100 t +100 t"
                                                        << "k1>play1";
    QTest::newRow("an autorepeat is no press") << true << "k1 e r1 r1"
                                               << "k1>play1";
    QTest::newRow("held: plays again at the tick once busy clears") << true << "k1 t e +100 t"
                                                                    << "k1>play1 t>play1";
    QTest::newRow("a press while busy waits for the tick") << true << "k1 k2 e ^1 +40 t"
                                                           << "k1>play1 t>play2";
    QTest::newRow("the lowest held switch acts") << true << "k3 k2"
                                                 << "k2>play2";
    QTest::newRow("a press acts on the lowest held, not on itself") << true << "k2 e k3"
                                                                    << "k2>play2 k3>play2";
    QTest::newRow("a key while one without sounds is held") << true << "k3 +100 t k1"
                                                            << "k1>play1";
    QTest::newRow("bounce on release is one press") << true << "k1 e +5 ^1 +5 k1 +5 ^1 +5 k1"
                                                    << "k1>play1";
    QTest::newRow("bounce on press is one press") << true << "k2 e k2 ^2 k2 ^2 k2"
                                                  << "k2>play2";
    QTest::newRow("two presses just over the debounce") << true << "k1 e ^1 +31 k1"
                                                        << "k1>play1 k1>play1";
    QTest::newRow("the game at once") << true << "k15 +100 t"
                                      << "k15>game";
    QTest::newRow("a key after a game") << true << "k15 g ^15 +40 k2"
                                        << "k15>game k2>play2";
    QTest::newRow("the timed capture at once") << true << "k16 t"
                                               << "k16>live";
    QTest::newRow("a key after a timed capture") << true << "k16 x ^16 +40 k1"
                                                 << "k16>live k1>play1";
    QTest::newRow("the port box off: nothing") << false << "k1 t p2 t"
                                               << "";
    QTest::newRow("the port keeps its tick") << true << "p2 +50 k3 +50 t"
                                             << "t>play2";
    QTest::newRow("a key below the port's last switch") << true << "p2 t e k1"
                                                        << "t>play2 k1>play1";
    QTest::newRow("a key above the port's last switch") << true << "p1 t e k2"
                                                        << "t>play1 k2>play1";
}

void SwitchPressesTest::pressesAgainstTicks() {
    QFETCH(bool, portOn);
    QFETCH(QString, script);

    Room room(portOn);
    QStringList acted;
    for (const QString& word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString what = room.step(word);
        if (!what.isEmpty()) acted << word + QLatin1Char('>') + what;
    }
    QTEST(acted.join(QLatin1Char(' ')), "acted");
    // A press never reads the port: only its ticks do.
    QCOMPARE(room.rig.port.reads(), portOn ? room.ticks : 0);
}

QTEST_MAIN(SwitchPressesTest)
#include "switch_presses_test.moc"
