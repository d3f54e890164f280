/*
 * Tests HeldSwitches, which keeps the input codes currently held against switch numbers 1 to 16
 * and answers the lowest held switch, and KeyHeldState, which feeds it from window key events
 * through a SwitchMap. Data rows encode each scenario as space-separated steps that the test
 * functions parse and replay. FakeClock supplies a time that moves only when a step sets it, so
 * debounce windows are checked to the exact millisecond. Other tests cover replacing the whole
 * held set, reads racing a writer thread, autorepeat, and focus loss.
 */
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/input/held_switches.h"
#include "platform/input/key_held_state.h"

namespace {

// With a release at 10 ms, a 30 ms debounce keeps the switch held up to 39 ms and lets it go at 40
// ms, as the debounce rows show.
constexpr std::chrono::milliseconds kDebounce{30};

// The clock starts at the steady clock's zero point; function captures this, so each test declares
// its FakeClock before the object that calls it.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    HeldSwitches::Clock function() {
        return [this] { return now; };
    }
    // "@ms" sets the clock to `ms` after its start.
    bool set(const QString& step) {
        // Returns false for any step without a leading @, leaving that step to the caller's key
        // parsing.
        if (!step.startsWith(QLatin1Char('@'))) return false;
        // "@39" sets now to the zero point plus 39 ms.
        now = std::chrono::steady_clock::time_point{} +
              std::chrono::milliseconds(step.mid(1).toInt());
        return true;
    }
};

}  // namespace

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
        // A switch stays held while any code still holds it; releasing code 30 leaves code 31
        // holding switch 4.
        QTest::newRow("two codes hold one switch") << "+30:4 +31:4 -30" << 4;
        // A second press of the same code is not counted twice, so one release frees it.
        QTest::newRow("a code pressed twice, released once") << "+30:4 +30:4 -30" << 0;
        QTest::newRow("released without a press") << "-30" << 0;
        QTest::newRow("switch 16") << "+30:16" << 16;
        // Numbers outside 1 to 16 are ignored, so nothing is held.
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
                // For "+30:5", mid(1).section(':', 0, 0) yields code 30 and section(':', 1) on the
                // whole step yields switch 5.
                held.press(step.mid(1).section(QLatin1Char(':'), 0, 0).toInt(),
                           step.section(QLatin1Char(':'), 1).toInt());
            } else {
                held.release(step.mid(1).toInt());
            }
        }
        QCOMPARE(held.lowest(), lowest);
        // Besides the lowest value, no switch below it may read as held, and the lowest itself
        // must.
        for (int number = 1; number <= 16; ++number)
            if (number < lowest) QVERIFY(!held.isHeld(number));
        if (lowest != 0) QVERIFY(held.isHeld(lowest));
    }

    // Steps as above, and "@ms" the clock. `downs`: the switches a press put down, in order.
    void debounceHoldsThroughABounce_data() {
        QTest::addColumn<int>("debounce");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("lowest");
        // downs lists each switch number for which press returned true, meaning the press put that
        // switch down anew rather than joining one still held.
        QTest::addColumn<QString>("downs");
        QTest::newRow("off: a release lets go at once") << 0 << "+30:3 -30" << 0 << "3";
        QTest::newRow("off: pressed again is a new press") << 0 << "+30:3 -30 +30:3" << 3 << "3 3";
        QTest::newRow("still held within the debounce") << 30 << "@0 +30:3 @10 -30 @39" << 3 << "3";
        QTest::newRow("let go once it has passed") << 30 << "@0 +30:3 @10 -30 @40" << 0 << "3";
        // Release at 10 and press again at 20 fall within 30 ms, so the bounce joins the first
        // press and nothing new goes down.
        QTest::newRow("pressed again within it: the same press")
            << 30 << "@0 +30:3 @10 -30 @20 +30:3 @100" << 3 << "3";
        QTest::newRow("pressed again after it: a new press")
            << 30 << "@0 +30:3 @10 -30 @40 +30:3" << 3 << "3 3";
        QTest::newRow("a second code on a held switch puts nothing down")
            << 30 << "@0 +30:3 +31:3" << 3 << "3";
        // Code 31 presses switch 3 at 20 while code 30's release is still within its window, so
        // the switch stays held at 50 without a new down.
        QTest::newRow("another code takes over a switch being let go")
            << 30 << "@0 +30:3 @10 -30 @20 +31:3 @50" << 3 << "3";
        QTest::newRow("each switch its own press") << 30 << "@0 +30:5 @1 +31:2" << 2 << "5 2";
        QTest::newRow("everything released at once, debounce aside")
            << 30 << "@0 +30:3 +31:5 @10 *" << 0 << "3 5";
        // The second release at 30 does not restart the window; the first at 10 lets the switch go
        // at 40.
        QTest::newRow("released twice: the first release counts")
            << 30 << "@0 +30:3 @10 -30 @30 -30 @40" << 0 << "3";
        QTest::newRow("no switch 17 even debounced")
            << 30 << "@0 +30:17 @5 -30 @6 +30:17" << 0 << "";
    }
    void debounceHoldsThroughABounce() {
        QFETCH(int, debounce);
        QFETCH(QString, steps);
        QFETCH(int, lowest);
        QFETCH(QString, downs);
        FakeClock clock;
        HeldSwitches held(std::chrono::milliseconds(debounce), clock.function());
        QStringList wentDown;
        for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Clock steps are consumed first, so an "@" step never reaches the key branches.
            if (clock.set(step)) continue;
            if (step == QLatin1String("*")) {
                held.releaseAll();
            } else if (step.startsWith(QLatin1Char('+'))) {
                const int number = step.section(QLatin1Char(':'), 1).toInt();
                if (held.press(step.mid(1).section(QLatin1Char(':'), 0, 0).toInt(), number))
                    wentDown << QString::number(number);
            } else {
                held.release(step.mid(1).toInt());
            }
        }
        QCOMPARE(held.lowest(), lowest);
        // isHeld(0) must be false, which covers the rows where nothing is held.
        QCOMPARE(held.isHeld(lowest), lowest != 0);
        QCOMPARE(wentDown.join(QLatin1Char(' ')), downs);
    }

    void replaceAnswersTheSwitchesThatWentDown() {
        FakeClock clock;
        HeldSwitches held(kDebounce, clock.function());
        held.press(1, 4);
        held.press(2, 6);
        held.release(2);  // still held for the debounce
        // Switches 4 and 6 are already held, 6 through its debounce, so they are not reported;
        // codes 3 and 4 both give 9, reported once; switch 2 goes down; 20 is out of range. The
        // result is checked as {2, 9}.
        QCOMPARE(held.replace({{1, 4}, {2, 6}, {3, 9}, {4, 9}, {5, 2}, {6, 20}}),
                 (QList<int>{2, 9}));
        QCOMPARE(held.lowest(), 2);
        // Switch 2 is already held by code 5, so nothing goes down.
        QCOMPARE(held.replace({{5, 2}}), QList<int>{});
        // An empty set lets everything go at once: the clock never moves, yet lowest is 0 right
        // after.
        QCOMPARE(held.replace({}), QList<int>{});
        QCOMPARE(held.lowest(), 0);
    }

    void replaceHoldsExactlyTheGivenCodes() {
        HeldSwitches held;
        held.press(1, 1);
        // Replace drops code 1 instead of merging with it, and switch 20 is ignored.
        held.replace({{40, 6}, {41, 3}, {42, 20}});
        QCOMPARE(held.lowest(), 3);
        QVERIFY(!held.isHeld(1));
        QVERIFY(held.isHeld(6));
        QVERIFY(!held.isHeld(20));
        // Codes given to replace release like pressed ones: freeing 41 leaves 6.
        held.release(41);
        QCOMPARE(held.lowest(), 6);
        held.replace({});
        QCOMPARE(held.lowest(), 0);
    }

    // A reader's thread writes while the poll reads: the poll sees one of the two true states.
    void readWhileAnotherThreadWrites() {
        HeldSwitches held;
        // Code 100 holds 9 throughout while the writer repeatedly holds and frees switch 2 with
        // codes 0 to 49, so each read must be 2 or 9, never another value.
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
        // After the writer's last release only code 100 remains.
        QCOMPARE(held.lowest(), 9);
    }

    // Steps: "+Key" pressed, "-Key" released, a trailing "~" for autorepeat, "focus" lost.
    void windowKeysHoldSwitches_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<bool>("taken");  // whether the last key event stood for a switch
        // As these rows read the map, 1 is switch 1, 0 is 10, Q 11, W 12, E 13, R 14, M 15 and L
        // 16.
        QTest::newRow("1 held") << "+1" << 1 << true;
        QTest::newRow("1 released") << "+1 -1" << 0 << true;
        QTest::newRow("0 is switch 10") << "+0" << 10 << true;
        QTest::newRow("W and Q held") << "+W +Q" << 11 << true;
        QTest::newRow("M the mystery") << "+M" << 15 << true;
        QTest::newRow("L the timed capture") << "+L" << 16 << true;
        // Release and press events marked autorepeat are ignored, so E stays held from its one
        // real press.
        QTest::newRow("autorepeat keeps it held") << "+E -E~ +E~ -E~ +E~" << 13 << true;
        // An autorepeat press with no real press before it holds nothing, yet it is still taken as
        // a switch key.
        QTest::newRow("autorepeat alone holds nothing") << "+E~" << 0 << true;
        QTest::newRow("released after autorepeat") << "+E -E~ +E~ -E" << 0 << true;
        QTest::newRow("a key not in the map") << "+A" << 0 << false;
        QTest::newRow("Enter is no switch") << "+Return" << 0 << false;
        QTest::newRow("focus lost releases all") << "+1 +M focus" << 0 << false;
        QTest::newRow("held again after focus") << "+1 focus +R" << 14 << true;
        // A release of a mapped key is still taken after focus loss, though nothing was held.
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
            // A key name that fails to parse becomes 0 and fails the check below, so a misspelled
            // row cannot pass as an unmapped key; A and Return parse but are not in the map.
            const int key = SwitchMap::keyCode(step.mid(1)).value_or(0);
            QVERIFY2(key != 0, qPrintable(step));
            last = step.startsWith(QLatin1Char('+')) ? keys.keyPressed(key, autoRepeat)
                                                     : keys.keyReleased(key, autoRepeat);
        }
        QCOMPARE(keys.lowestHeld(), lowest);
        QCOMPARE(last, taken);
        // None of the rows may leave a problem reported.
        QVERIFY(keys.problem().isEmpty());
    }

    // Steps as above, and "@ms" the clock; `presses`: what onPress was told, in order.
    void windowKeysDebounceAndTellOfPresses_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<QString>("presses");
        QTest::newRow("a press is told at once") << "@0 +1" << 1 << "1";
        QTest::newRow("a bounce is one press") << "@0 +1 @10 -1 @15 +1 @100" << 1 << "1";
        QTest::newRow("still held within the debounce") << "@0 +1 @10 -1 @39" << 1 << "1";
        QTest::newRow("let go once it has passed") << "@0 +1 @10 -1 @40" << 0 << "1";
        QTest::newRow("pressed again after it") << "@0 +1 @10 -1 @40 +1" << 1 << "1 1";
        // Only the real press at 0 is told; the autorepeat events between 300 and later neither
        // tell nor let go.
        QTest::newRow("autorepeat tells nothing") << "@0 +E @300 -E~ +E~ -E~ +E~" << 13 << "13";
        // Presses are told in the order they happen, W's 12 before Q's 11, not in switch order.
        QTest::newRow("each switch told") << "@0 +W @5 +Q" << 11 << "12 11";
        QTest::newRow("pressed twice unreleased: told once") << "@0 +1 +1" << 1 << "1";
        // Focus loss lets go within the debounce window, at 5 ms, where a plain release would
        // still hold.
        QTest::newRow("focus lost lets go at once") << "@0 +1 @5 focus" << 0 << "1";
        QTest::newRow("pressed after focus lost is a new press")
            << "@0 +1 @5 focus +1" << 1 << "1 1";
        QTest::newRow("a key not in the map tells nothing") << "@0 +A" << 0 << "";
    }
    void windowKeysDebounceAndTellOfPresses() {
        QFETCH(QString, steps);
        QFETCH(int, lowest);
        QFETCH(QString, presses);
        FakeClock clock;
        QStringList told;
        KeyHeldState::Options options;
        options.debounce = kDebounce;
        options.now = clock.function();
        // The callback appends to told by reference, so told is declared before keys and outlives
        // it.
        options.onPress = [&](int number) { told << QString::number(number); };
        KeyHeldState keys(SwitchMap::defaultKeys(), options);
        for (QString step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (clock.set(step)) continue;
            if (step == QLatin1String("focus")) {
                keys.focusLost();
                continue;
            }
            const bool autoRepeat = step.endsWith(QLatin1Char('~'));
            if (autoRepeat) step.chop(1);
            const int key = SwitchMap::keyCode(step.mid(1)).value_or(0);
            QVERIFY2(key != 0, qPrintable(step));
            if (step.startsWith(QLatin1Char('+')))
                keys.keyPressed(key, autoRepeat);
            else
                keys.keyReleased(key, autoRepeat);
        }
        QCOMPARE(keys.lowestHeld(), lowest);
        QCOMPARE(told.join(QLatin1Char(' ')), presses);
    }

    void windowKeysFollowTheStationsMap() {
        SwitchMap map;
        map.set(Qt::Key_F1, 1);
        map.set(Qt::Key_F2, 1);
        // Only F1 and F2 are mapped here, both to switch 1, so the default 1 key is no switch.
        KeyHeldState keys(map);
        QVERIFY(!keys.keyPressed(Qt::Key_1, false));
        QCOMPARE(keys.lowestHeld(), 0);
        QVERIFY(keys.keyPressed(Qt::Key_F1, false));
        QVERIFY(keys.keyPressed(Qt::Key_F2, false));
        // F2 still holds switch 1 after F1 is released; only the last release brings it to 0.
        QVERIFY(keys.keyReleased(Qt::Key_F1, false));
        QCOMPARE(keys.lowestHeld(), 1);
        QVERIFY(keys.keyReleased(Qt::Key_F2, false));
        QCOMPARE(keys.lowestHeld(), 0);
    }
};

QTEST_GUILESS_MAIN(HeldSwitchesTest)
#include "held_switches_test.moc"
