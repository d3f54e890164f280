/*
 * Tests PortSwitchSource over a FakePort, checking hasValue, lowestHeld and problem after a series
 * of polls. Each poll reads address 889 once; a failed read keeps the last value but makes
 * hasValue false and sets a problem, and a successful read restores both. A problem is warned
 * about when it first appears or changes, and the same reason again only after a good read has
 * cleared it.
 */
#include <QtTest>

#include "platform/port/port_switch_source.h"
#include "support/fake_port.h"

// The parallel port as a switch source: one read of the status register per poll.
class PortSwitchSourceTest : public QObject {
    Q_OBJECT

private slots:
    void pollsReadTheStatusLines_data();
    void pollsReadTheStatusLines();
    void problemSaysWhyOnceAndClearsOnRead();
};

namespace {

// Marks a poll for which the fake is disconnected instead of given a byte.
constexpr int kNoRead = -1;

}  // namespace

// Each row: the bytes the port gives, one per poll (kNoRead: the read fails), and what the
// source reports after the last poll.
void PortSwitchSourceTest::pollsReadTheStatusLines_data() {
    QTest::addColumn<QList<int>>("bytes");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<int>("held");
    // Empty when the last poll read a byte.
    QTest::addColumn<QString>("problem");

    const QString none;
    const QString noPort = QStringLiteral("No parallel port found");
    // Before any poll the source already reports a value, 0, and no problem.
    QTest::newRow("nothing polled yet") << QList<int>{} << true << 0 << none;
    QTest::newRow("0x00 holds nothing") << QList<int>{0x00} << true << 0 << none;
    // In every row held equals the byte shifted right three bits, so the three low lines never
    // count: 0x70 >> 3 is 14 and 0xFF >> 3 is 31.
    QTest::newRow("the low lines are unused") << QList<int>{0x07} << true << 0 << none;
    QTest::newRow("0x08 is switch 1") << QList<int>{0x08} << true << 1 << none;
    QTest::newRow("0x0F is switch 1") << QList<int>{0x0F} << true << 1 << none;
    QTest::newRow("0x70 is switch 14") << QList<int>{0x70} << true << 14 << none;
    QTest::newRow("0x78 is 15") << QList<int>{0x78} << true << 15 << none;
    QTest::newRow("0x80 is 16") << QList<int>{0x80} << true << 16 << none;
    QTest::newRow("0xFF is 31") << QList<int>{0xFF} << true << 31 << none;
    QTest::newRow("the latest read counts") << QList<int>{0x70, 0x10} << true << 2 << none;
    // A disconnect with an empty reason still gives "No parallel port found" as the problem.
    QTest::newRow("unreadable at once") << QList<int>{kNoRead} << false << 0 << noPort;
    QTest::newRow("unreadable keeps the last value")
        << QList<int>{0x18, kNoRead} << false << 3 << noPort;
    QTest::newRow("unreadable twice keeps it still")
        << QList<int>{0x28, kNoRead, kNoRead} << false << 5 << noPort;
    QTest::newRow("readable again") << QList<int>{0x18, kNoRead, 0x08} << true << 1 << none;
}

void PortSwitchSourceTest::pollsReadTheStatusLines() {
    QFETCH(QList<int>, bytes);
    FakePort port;
    PortSwitchSource source(port);

    for (int byte : bytes) {
        if (byte == kNoRead)
            port.disconnect(QString());
        else
            port.setByte(static_cast<std::uint8_t>(byte));
        source.poll();
    }

    QTEST(source.hasValue(), "hasValue");
    QTEST(source.lowestHeld(), "held");
    QTEST(source.problem(), "problem");
    QCOMPARE(source.name(), QStringLiteral("Parallel port"));
    // One read per poll, each at 889, and no read when there is no poll.
    QCOMPARE(port.addresses(), std::vector<std::uint32_t>(bytes.size(), 889));
}

void PortSwitchSourceTest::problemSaysWhyOnceAndClearsOnRead() {
    FakePort port;
    PortSwitchSource source(port);

    port.disconnect(QStringLiteral("Cannot open /dev/parport0"));
    // ignoreMessage expects exactly this warning, and the test fails if it is not emitted.
    QTest::ignoreMessage(QtWarningMsg, "Cannot open /dev/parport0");
    source.poll();
    source.poll();  // the same reason is not said again
    QCOMPARE(source.problem(), QStringLiteral("Cannot open /dev/parport0"));

    port.disconnect(QStringLiteral("Parallel port lost"));
    QTest::ignoreMessage(QtWarningMsg, "Parallel port lost");
    // A new reason replaces the old one and is warned about.
    source.poll();
    QCOMPARE(source.problem(), QStringLiteral("Parallel port lost"));

    // A good read clears the problem and with it the last reason warned.
    port.setByte(0x08);
    source.poll();
    QCOMPARE(source.problem(), QString());

    // Lost again for the same reason as before: said again, since it was cleared.
    port.disconnect(QStringLiteral("Parallel port lost"));
    QTest::ignoreMessage(QtWarningMsg, "Parallel port lost");
    source.poll();
    QCOMPARE(source.problem(), QStringLiteral("Parallel port lost"));
}

QTEST_GUILESS_MAIN(PortSwitchSourceTest)
#include "port_switch_source_test.moc"
