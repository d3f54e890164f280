#include <QTest>

#include "platform/audio/playback_generations.h"

// Each row is a sequence of steps: 'b' begins a playback; 'eN' reports the end of generation N,
// 'e' the end of the current one. `delivered` lists, per 'e' step, whether it got through.
class PlaybackGenerationsTest : public QObject {
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
};

void PlaybackGenerationsTest::sequences_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("delivered");
    QTest::newRow("end of a playback") << QStringList{"b", "e1"} << "1";
    QTest::newRow("end delivered once") << QStringList{"b", "e1", "e1"} << "10";
    QTest::newRow("no playback, no end") << QStringList{"e0", "e1"} << "00";
    QTest::newRow("stop then start at once drops the old end")
        << QStringList{"b", "b", "e1", "e2"} << "01";
    QTest::newRow("old end arriving after the new one")
        << QStringList{"b", "b", "e2", "e1"} << "10";
    QTest::newRow("loop: each round ends once")
        << QStringList{"b", "e1", "b", "e2", "b", "e3"} << "111";
    QTest::newRow("end from the future is ignored") << QStringList{"b", "e2", "e1"} << "01";
}

void PlaybackGenerationsTest::sequences() {
    QFETCH(QStringList, steps);
    QFETCH(QString, delivered);
    PlaybackGenerations g;
    QString got;
    std::uint64_t begun = 0;
    for (const QString& step : steps) {
        if (step == "b") {
            QCOMPARE(g.begin(), ++begun);
            QVERIFY(g.isLive());
        } else {
            got += g.acceptEnd(step.mid(1).toULongLong()) ? '1' : '0';
        }
    }
    QCOMPARE(got, delivered);
}

QTEST_GUILESS_MAIN(PlaybackGenerationsTest)
#include "playback_generations_test.moc"
