/*
 * Checks the exact usage lines the board writes when it is driven through a BoardRig from the test
 * support headers. Each test builds a fresh Station, which sets up category 3 and three switch
 * sources, and fires one trigger: a click, a held switch, Play, a hand-picked file, the mystery or
 * a capture. It then compares the rig's collected usage lines with the expected text. Data rows
 * name their trigger as a string that the test body maps to calls, so a new trigger needs a
 * matching branch there. Where only the last event matters, the test clears the collected lines
 * first.
 */
#include <QtTest>

#include "support/board_fixture.h"
#include "support/fake_switches.h"

// The board's side of the usage record: every way a sound starts, the mystery game and the
// live capture each leave their one line, naming where they came from.
class UsageLinesTest : public QObject {
    Q_OBJECT

private slots:
    void eachTriggerSourceIsNamed_data();
    void eachTriggerSourceIsNamed();
    void aMysteryGameIsDrawnAndRevealed_data();
    void aMysteryGameIsDrawnAndRevealed();
    void aCaptureTellsItsSourceLengthAndOverflows_data();
    void aCaptureTellsItsSourceLengthAndOverflows();
    void aFileThatDoesNotPlayIsAnError();
};

namespace {

// Category 3 with an awkward label and file name, the port check box on, and a key and a
// device source beside the port.
struct Station {
    // The port check box is switched on before the category is added, so the port source is live
    // in every test. The label and file name hold a space and double quotes, so the expected lines
    // show how values are quoted.
    Station() : rig(BoardModel::Controls{}, {&device}, &keys) {
        rig.board().portCheckChanged(Qt::Checked);
        rig.addCategory(3, QStringLiteral("Blue Whale"), {QStringLiteral("Blue \"Whale\" 2.wav")});
    }
    // Holds switch `n` on one source and lets the poll see it.
    void hold(const QString& source, int n) {
        // The port carries switch n as n times eight, so holding switch 3 writes byte 24; the key
        // and device sources take the switch number as it is. portTick then runs one poll, and
        // nothing is triggered without it.
        if (source == "port") rig.port.setByte(static_cast<std::uint8_t>(n * 8));
        if (source == "key") keys.held = n;
        if (source == "device") device.held = n;
        rig.board().portTick();
    }

    // keys and device are declared before rig because members are built in declaration order and
    // rig's constructor takes their addresses.
    FakeSwitchSource keys{QStringLiteral("Keys of the window")};
    FakeSwitchSource device{QStringLiteral("/dev/input/by-id/usb-Box-event-joystick")};
    BoardRig rig;
};

// The tail that every line about category 3 ends with; the double quotes inside the file name
// appear backslash-escaped.
const QByteArray kBlueWhale = R"(category=3 label="Blue Whale" file="Blue \"Whale\" 2.wav")";

}  // namespace

void UsageLinesTest::eachTriggerSourceIsNamed_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("category button") << "button"
                                     << "played source=screen switch=- " + kBlueWhale;
    QTest::newRow("port switch") << "port"
                                 << "played source=port switch=3 " + kBlueWhale;
    QTest::newRow("window key") << "key"
                                << "played source=key switch=3 " + kBlueWhale;
    QTest::newRow("device button") << "device"
                                   << "played source=device switch=3 " + kBlueWhale;
    QTest::newRow("Play after a button's sound") << "play"
                                                 << "played source=screen switch=- " + kBlueWhale;
    QTest::newRow("Play after a switch's sound") << "play after port"
                                                 << "played source=screen switch=- " + kBlueWhale;
    QTest::newRow("a file chosen by hand")
        << "chosen"
        << QByteArray(R"(played source=screen switch=- category=- label=- )"
                      R"(file="Blue \"Whale\" 2.wav")");
}

void UsageLinesTest::eachTriggerSourceIsNamed() {
    QFETCH(QString, trigger);
    QFETCH(QByteArray, line);
    Station s;
    BoardModel& board = s.rig.board();
    // categoryClicked takes the button index, so index 2 plays category 3, as the expected lines
    // show.
    if (trigger == "button" || trigger == "play") board.categoryClicked(2);
    if (trigger == "port" || trigger == "key" || trigger == "device") s.hold(trigger, 3);
    if (trigger == "play after port") s.hold(QStringLiteral("port"), 3);
    // For the Play rows the first sound is ended and its line dropped, so only the line written by
    // Play remains. Play reports source=screen and no switch even when the first sound came from
    // the port.
    if (trigger.startsWith("play")) {
        s.rig.wavOut.end();
        s.rig.usage.lines.clear();
        board.playClicked();
    }
    if (trigger == "chosen") {
        // A file chosen by hand has no category or label, so both are written as '-'.
        s.rig.view.chosenFile = s.rig.soundPath(3, QStringLiteral("Blue \"Whale\" 2.wav"));
        board.selectFile();
    }
    QCOMPARE(s.rig.usage.lines, QList<QByteArray>{line});
}

void UsageLinesTest::aMysteryGameIsDrawnAndRevealed_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QByteArray>("drawn");
    QTest::newRow("Mystery button") << "button"
                                    << "mystery-drawn source=screen switch=- " + kBlueWhale;
    QTest::newRow("port switch 15") << "port"
                                    << "mystery-drawn source=port switch=15 " + kBlueWhale;
    QTest::newRow("key for switch 15") << "key"
                                       << "mystery-drawn source=key switch=15 " + kBlueWhale;
}

void UsageLinesTest::aMysteryGameIsDrawnAndRevealed() {
    QFETCH(QString, trigger);
    QFETCH(QByteArray, drawn);
    Station s;
    // The button draws with no switch. The other rows hold the board's mystery switch value, which
    // the expected lines show as switch 15.
    if (trigger == "button")
        s.rig.board().mysteryFromButton();
    else
        s.hold(trigger, board::kMysteryPortValue);
    // The draw writes exactly one line before the game runs.
    QCOMPARE(s.rig.usage.lines, QList<QByteArray>{drawn});
    s.rig.runMysteryToEnd();
    QCOMPARE(
        s.rig.usage.of("mystery-revealed"),
        QList<QByteArray>{R"(mystery-revealed label="Blue Whale" file="Blue \"Whale\" 2.wav")"});
    // Running the game to its end writes a reveal line, which carries no source or category, and
    // no played line.
    QCOMPARE(s.rig.usage.of("played"), QList<QByteArray>{});
}

void UsageLinesTest::aCaptureTellsItsSourceLengthAndOverflows_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("overflows");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("Start and Stop")
        << "button" << 0
        << QByteArray("capture source=screen rate=22050 length_ms=2500 overflows=0");
    QTest::newRow("Start and Stop, two overflows")
        << "button" << 2
        << QByteArray("capture source=screen rate=22050 length_ms=2500 overflows=2");
    QTest::newRow("port switch 16, timed")
        << "port" << 1 << QByteArray("capture source=port rate=22050 length_ms=5000 overflows=1");
    QTest::newRow("device button 16, timed")
        << "device" << 0
        << QByteArray("capture source=device rate=22050 length_ms=5000 overflows=0");
}

void UsageLinesTest::aCaptureTellsItsSourceLengthAndOverflows() {
    QFETCH(QString, trigger);
    QFETCH(int, overflows);
    QFETCH(QByteArray, line);
    Station s;
    BoardModel& board = s.rig.board();
    // Lengths come from the rig's clock. A capture started at 1000 ms and stopped at 3500 gives
    // length_ms=2500, and a timed capture ended at 6000 gives 5000.
    s.rig.clockMs = 1000;
    if (trigger == "button")
        board.liveStart();
    else
        s.hold(trigger, board::kTimedLivePortValue);
    QVERIFY(board.captureRunning());
    for (int i = 0; i < overflows; ++i) board.overflow();
    // Overflows are only counted while the capture runs; no line is written until it ends.
    QCOMPARE(s.rig.usage.lines, QList<QByteArray>{});
    if (trigger == "button") {
        s.rig.clockMs = 3500;
        board.liveStop();
    } else {
        s.rig.clockMs = 6000;
        board.timedLiveEnd();
    }
    QCOMPARE(s.rig.usage.lines, QList<QByteArray>{line});
    // A second Stop ends nothing more.
    board.liveStop();
    QCOMPARE(s.rig.usage.lines.size(), 1);
}

void UsageLinesTest::aFileThatDoesNotPlayIsAnError() {
    Station s;
    const QString path = s.rig.soundPath(3, QStringLiteral("Blue \"Whale\" 2.wav"));
    // Marking the path unplayable makes the click write only an error line with stage play, and no
    // played line.
    s.rig.wavFile.unplayable << path;
    s.rig.board().categoryClicked(2);
    QCOMPARE(s.rig.usage.lines, QList<QByteArray>{R"(error stage=play file="Blue \"Whale\" 2.wav" )"
                                                  R"(message="the file could not be opened")"});

    // One that opens but of which nothing reaches the sound card.
    s.rig.wavFile.unplayable.clear();
    s.rig.usage.lines.clear();
    // With played false the output reports that nothing reached the sound card. The played line is
    // still written at the click, and the error follows once the output ends, so the two appear in
    // that order.
    s.rig.wavOut.played = false;
    s.rig.board().categoryClicked(2);
    s.rig.wavOut.end();
    QCOMPARE(s.rig.usage.lines,
             QList<QByteArray>({"played source=screen switch=- " + kBlueWhale,
                                R"(error stage=play file="Blue \"Whale\" 2.wav" )"
                                R"(message="nothing of the file was played")"}));
}

QTEST_GUILESS_MAIN(UsageLinesTest)
#include "usage_lines_test.moc"
