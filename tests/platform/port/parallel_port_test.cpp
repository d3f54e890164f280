/*
 * Tests ParallelPort: mapping an I/O address to a register of the claimed port, failing to open or
 * claim a device with a one-line reason, limiting reopen attempts through an injected clock, and
 * the FakePort double also used by the switch source tests. A failed readByte returns nullopt and
 * fills problem(), which is empty before any attempt; on the real port a read has a value exactly
 * when problem() is empty.
 */
#include <QDir>
#include <QtTest>

#include "platform/port/parallel_port.h"
#include "support/fake_port.h"

// Lets std::optional<ParallelRegister> be stored in a QTest data column.
Q_DECLARE_METATYPE(std::optional<ParallelRegister>)

namespace {

// Counts this process's open descriptors by listing /proc/self/fd, which exists only on Linux;
// QDir::System adds entries that are not regular files.
int openDescriptors() {
    return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
}

// Stands in for the steady clock: the port reads now through the returned function, and the test
// moves now forward by hand.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    ParallelPort::Clock function() {
        // The lambda captures this, so the FakeClock must outlive every port that is given the
        // function.
        return [this] { return now; };
    }
};

}  // namespace

class ParallelPortTest : public QObject {
    Q_OBJECT

private slots:
    void addressesMapToRegistersOfTheClaimedPort_data() {
        QTest::addColumn<quint32>("address");
        QTest::addColumn<quint32>("base");
        QTest::addColumn<std::optional<ParallelRegister>>("expected");
        const std::optional<ParallelRegister> none;
        // 889 is 0x379, base plus one, the status register of a port at 0x378.
        QTest::newRow("889 is the status register")
            << 889u << 0x378u << std::optional(ParallelRegister::Status);
        QTest::newRow("0x378 data") << 0x378u << 0x378u << std::optional(ParallelRegister::Data);
        QTest::newRow("0x37A control")
            << 0x37Au << 0x378u << std::optional(ParallelRegister::Control);
        QTest::newRow("0x37B beyond") << 0x37Bu << 0x378u << none;
        QTest::newRow("0x377 below") << 0x377u << 0x378u << none;
        QTest::newRow("0 nothing") << 0u << 0x378u << none;
        QTest::newRow("huge nothing") << 0xFFFFFFFFu << 0x378u << none;
        // Address 889 reads the status register whatever the base, so a read of that fixed address
        // also reaches a card at 0xD010.
        QTest::newRow("889 on a card elsewhere")
            << 889u << 0xD010u << std::optional(ParallelRegister::Status);
        QTest::newRow("card base+1 status")
            << 0xD011u << 0xD010u << std::optional(ParallelRegister::Status);
        QTest::newRow("card base data")
            << 0xD010u << 0xD010u << std::optional(ParallelRegister::Data);
        // Only base, base+1 and base+2 map to registers; base+3 and any address below base give
        // none.
        QTest::newRow("card base+3 beyond") << 0xD013u << 0xD010u << none;
        QTest::newRow("second legacy port unmapped") << 0x279u << 0x378u << none;
    }
    void addressesMapToRegistersOfTheClaimedPort() {
        QFETCH(quint32, address);
        QFETCH(quint32, base);
        QFETCH(std::optional<ParallelRegister>, expected);
        QCOMPARE(parallelRegisterFor(address, base), expected);
    }

    void withoutAPortReadsNothingAndSaysWhyInOneLine_data() {
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<QString>("because");
        QTest::newRow("no device") << QByteArray("/nonexistent/parport0") << "cannot open";
        // /dev/null opens but is not a parallel port, so the failure comes at the claim step.
        QTest::newRow("not a parallel port") << QByteArray("/dev/null") << "cannot claim";
    }
    void withoutAPortReadsNothingAndSaysWhyInOneLine() {
        QFETCH(QByteArray, device);
        QFETCH(QString, because);
        const int descriptorsBefore = openDescriptors();
        ParallelPort port(ParallelPort::Options{device.toStdString(), false, {}});
        QVERIFY(port.problem().isEmpty());  // nothing tried yet
        QCOMPARE(port.readByte(889), std::nullopt);
        const QString problem = port.problem();
        QVERIFY2(problem.contains(because), qPrintable(problem));
        QVERIFY2(problem.contains(QString::fromLatin1(device)), qPrintable(problem));
        QVERIFY(!problem.contains(QLatin1Char('\n')));
        QCOMPARE(openDescriptors(), descriptorsBefore);  // a refused device is not left open
    }

    // A 100 ms poll must not try to open the port on every tick.
    void retriesOnlyAfterTheRetryInterval() {
        FakeClock clock;
        ParallelPort port(ParallelPort::Options{"/nonexistent/parport0", false, clock.function()});
        QCOMPARE(port.openAttempts(), 0);
        // Ten polls 100 ms apart span one second, and only the first of them tries to open.
        for (int tick = 0; tick < 10; ++tick) {
            QCOMPARE(port.readByte(889), std::nullopt);
            clock.now += std::chrono::milliseconds(100);
        }
        QCOMPARE(port.openAttempts(), 1);
        // This brings the time since the first attempt to exactly kRetryInterval (one second of
        // ticks plus the interval minus one second), which is enough for a second attempt.
        clock.now += ParallelPort::kRetryInterval - std::chrono::seconds(1);
        QCOMPARE(port.readByte(889), std::nullopt);
        QCOMPARE(port.openAttempts(), 2);
        QVERIFY(!port.problem().isEmpty());
    }

    // On this machine there may or may not be a port; either way the answer is consistent.
    void theRealPortAnswersOrExplains() {
        ParallelPort port;
        const auto value = port.readByte(889);
        QCOMPARE(value.has_value(), port.problem().isEmpty());
        QVERIFY(!port.problem().contains(QLatin1Char('\n')));
    }

    void fakePortFeedsBytesAndCanLoseThePort() {
        // 0x78 is the byte given whenever nothing is queued; each queued byte is given once,
        // before it.
        FakePort port(0x78);
        port.queue(0x08);
        QCOMPARE(port.readByte(889), std::optional<std::uint8_t>(0x08));
        QCOMPARE(port.readByte(889), std::optional<std::uint8_t>(0x78));
        QCOMPARE(port.readByte(889), std::optional<std::uint8_t>(0x78));
        port.disconnect(QStringLiteral("No parallel port found"));
        QCOMPARE(port.readByte(889), std::nullopt);
        QCOMPARE(port.problem(), QStringLiteral("No parallel port found"));
        // setByte reconnects the fake and clears its problem.
        port.setByte(0x80);
        QCOMPARE(port.readByte(889), std::optional<std::uint8_t>(0x80));
        QVERIFY(port.problem().isEmpty());
        // reads counts every call, the failed one included.
        QCOMPARE(port.reads(), 5);
        QCOMPARE(port.addresses().front(), 889u);
    }
};

QTEST_GUILESS_MAIN(ParallelPortTest)
#include "parallel_port_test.moc"
