#include <QtTest>
#include <atomic>
#include <thread>

#include "platform/input/held_switches.h"
#include "platform/input/key_held_state.h"

class HeldSwitchesTest : public QObject {
    Q_OBJECT

private slots:
    // Steps: "+code:switch" pressed, "-code" released, "*" everything released.
    void heldCodesGiveTheLowestSwitch_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("lowest");
        QTest::newRow("nothing held") << "" << 0;
        QTest::newRow("one held") << "+30:3" << 3;
        QTest::newRow("lowest of several") << "+30:5 +31:2 +32:9" << 2;
        QTest::newRow("lowest released") << "+30:5 +31:2 -31" << 5;
        QTest::newRow("all released") << "+30:5 +31:2 -31 -30" << 0;
        QTest::newRow("two codes hold one switch") << "+30:4 +31:4 -30" << 4;
        QTest::newRow("a code pressed twice, released once") << "+30:4 +30:4 -30" << 0;
        QTest::newRow("released without a press") << "-30" << 0;
        QTest::newRow("switch 16") << "+30:16" << 16;
        QTest::newRow("no switch 0 or 17") << "+30:0 +31:17" << 0;
        QTest::newRow("everything released at once") << "+30:1 +31:2 *" << 0;
        QTest::newRow("held again after all released") << "+30:1 * +31:7" << 7;
    }
    void heldCodesGiveTheLowestSwitch() {
        QFETCH(QString, steps);
        QFETCH(int, lowest);
        HeldSwitches held;
        for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("*")) {
                held.releaseAll();
            } else if (step.startsWith(QLatin1Char('+'))) {
                held.press(step.mid(1).section(QLatin1Char(':'), 0, 0).toInt(),
                           step.section(QLatin1Char(':'), 1).toInt());
            } else {
                held.release(step.mid(1).toInt());
            }
        }
        QCOMPARE(held.lowest(), lowest);
        for (int number = 1; number <= 16; ++number)
            if (number < lowest) QVERIFY(!held.isHeld(number));
        if (lowest != 0) QVERIFY(held.isHeld(lowest));
    }

    void replaceHoldsExactlyTheGivenCodes() {
        HeldSwitches held;
        held.press(1, 1);
        held.replace({{40, 6}, {41, 3}, {42, 20}});
        QCOMPARE(held.lowest(), 3);
        QVERIFY(!held.isHeld(1));
        QVERIFY(held.isHeld(6));
        QVERIFY(!held.isHeld(20));
        held.release(41);
        QCOMPARE(held.lowest(), 6);
        held.replace({});
        QCOMPARE(held.lowest(), 0);
    }

    // A reader's thread writes while the poll reads: the poll sees one of the two true states.
    void readWhileAnotherThreadWrites() {
        HeldSwitches held;
        held.press(100, 9);
        std::atomic<bool> done{false};
        std::atomic<bool> reading{false};
        std::thread writer([&] {
            // On a loaded machine the writer could otherwise finish before the reader's first look.
            while (!reading) std::this_thread::yield();
            for (int i = 0; i < 20000; ++i) {
                held.press(i % 50, 2);
                held.release(i % 50);
            }
            done = true;
        });
        int seen = 0;
        reading = true;
        do {
            const int lowest = held.lowest();
            if (lowest != 2 && lowest != 9) QFAIL(qPrintable(QString::number(lowest)));
            ++seen;
        } while (!done);
        writer.join();
        QVERIFY(seen > 0);
        QCOMPARE(held.lowest(), 9);
    }

    // Steps: "+Key" pressed, "-Key" released, a trailing "~" for autorepeat, "focus" lost.
    void windowKeysHoldSwitches_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<bool>("taken");  // whether the last key event stood for a switch
        QTest::newRow("1 held") << "+1" << 1 << true;
        QTest::newRow("1 released") << "+1 -1" << 0 << true;
        QTest::newRow("0 is switch 10") << "+0" << 10 << true;
        QTest::newRow("W and Q held") << "+W +Q" << 11 << true;
        QTest::newRow("M the mystery") << "+M" << 15 << true;
        QTest::newRow("L the timed capture") << "+L" << 16 << true;
        QTest::newRow("autorepeat keeps it held") << "+E -E~ +E~ -E~ +E~" << 13 << true;
        QTest::newRow("autorepeat alone holds nothing") << "+E~" << 0 << true;
        QTest::newRow("released after autorepeat") << "+E -E~ +E~ -E" << 0 << true;
        QTest::newRow("a key not in the map") << "+A" << 0 << false;
        QTest::newRow("Enter is no switch") << "+Return" << 0 << false;
        QTest::newRow("focus lost releases all") << "+1 +M focus" << 0 << false;
        QTest::newRow("held again after focus") << "+1 focus +R" << 14 << true;
        QTest::newRow("a release seen after focus lost") << "+1 focus -1" << 0 << true;
    }
    void windowKeysHoldSwitches() {
        QFETCH(QString, steps);
        QFETCH(int, lowest);
        QFETCH(bool, taken);
        KeyHeldState keys;
        bool last = false;
        for (QString step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("focus")) {
                keys.focusLost();
                last = false;
                continue;
            }
            const bool autoRepeat = step.endsWith(QLatin1Char('~'));
            if (autoRepeat) step.chop(1);
            const int key = SwitchMap::keyCode(step.mid(1)).value_or(0);
            QVERIFY2(key != 0, qPrintable(step));
            last = step.startsWith(QLatin1Char('+')) ? keys.keyPressed(key, autoRepeat)
                                                     : keys.keyReleased(key, autoRepeat);
        }
        QCOMPARE(keys.lowestHeld(), lowest);
        QCOMPARE(last, taken);
        QVERIFY(keys.problem().isEmpty());
    }

    void windowKeysFollowTheStationsMap() {
        SwitchMap map;
        map.set(Qt::Key_F1, 1);
        map.set(Qt::Key_F2, 1);
        KeyHeldState keys(map);
        QVERIFY(!keys.keyPressed(Qt::Key_1, false));
        QCOMPARE(keys.lowestHeld(), 0);
        QVERIFY(keys.keyPressed(Qt::Key_F1, false));
        QVERIFY(keys.keyPressed(Qt::Key_F2, false));
        QVERIFY(keys.keyReleased(Qt::Key_F1, false));
        QCOMPARE(keys.lowestHeld(), 1);
        QVERIFY(keys.keyReleased(Qt::Key_F2, false));
        QCOMPARE(keys.lowestHeld(), 0);
    }
};

QTEST_GUILESS_MAIN(HeldSwitchesTest)
#include "held_switches_test.moc"
