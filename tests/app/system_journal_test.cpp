/*
 * Checks how SystemJournal decides whether a descriptor is the systemd journal stream, and how it
 * turns a UsageEntry into journal fields. isJournalStream reads JOURNAL_STREAM as "device:inode"
 * and compares it with fstat of the given descriptor. forStandardError applies that check to
 * standard error through the environment. journalFields builds the message line plus one field per
 * value. JOURNAL_STREAM is shared process state, so cleanup clears it between runs.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryFile>
#include <QtTest>

#include "app/system_journal.h"

// Lets the data tables carry a UsageEntry column and QFETCH read it back.
Q_DECLARE_METATYPE(UsageEntry)

// Declared ahead of the definitions: the tables below hold raw strings that moc does not read.
class SystemJournalTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void recognisesItsStream_data();
    void recognisesItsStream();
    void aClosedStreamIsNone();
    void forStandardError_data();
    void forStandardError();
    void fieldsOfAnEntry_data();
    void fieldsOfAnEntry();
};

void SystemJournalTest::cleanup() {
    // Runs after every row of every test, so a JOURNAL_STREAM set by forStandardError never
    // reaches the next row or another test.
    qunsetenv("JOURNAL_STREAM");
}

// Each row: JOURNAL_STREAM as the manager might set it, "@dev" and "@ino" standing for the
// device and inode of the stream the test holds (or of another file).
void SystemJournalTest::recognisesItsStream_data() {
    QTest::addColumn<QByteArray>("journalStream");
    QTest::addColumn<bool>("sameStream");
    QTest::newRow("the stream named") << QByteArray("@dev:@ino") << true;
    QTest::newRow("another file's inode") << QByteArray("@dev:@otherino") << false;
    QTest::newRow("another device") << QByteArray("@otherdev:@ino") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("no colon") << QByteArray("@dev") << false;
    QTest::newRow("colon alone") << QByteArray(":") << false;
    QTest::newRow("inode missing") << QByteArray("@dev:") << false;
    QTest::newRow("letters") << QByteArray("dev:ino") << false;
    QTest::newRow("a sign") << QByteArray("+@dev:@ino") << false;
    QTest::newRow("text after the inode") << QByteArray("@dev:@ino ") << false;
    // Twenty-three nines lie beyond the largest 64-bit value (twenty digits), so the text must be
    // rejected rather than wrapped into some inode number.
    QTest::newRow("a number too long") << QByteArray("@dev:99999999999999999999999") << false;
}

void SystemJournalTest::recognisesItsStream() {
    QFETCH(QByteArray, journalStream);
    QFETCH(bool, sameStream);
    QTemporaryFile stream;
    QTemporaryFile other;
    QVERIFY(stream.open());
    QVERIFY(other.open());
    struct stat mine {};
    struct stat theirs {};
    QVERIFY(::fstat(stream.handle(), &mine) == 0);
    QVERIFY(::fstat(other.handle(), &theirs) == 0);
    // The stream's own device plus one can never equal its device, and both temporary files are
    // open at once, so their inodes differ.
    journalStream.replace("@otherdev", QByteArray::number(quint64(mine.st_dev) + 1));
    journalStream.replace("@otherino", QByteArray::number(quint64(theirs.st_ino)));
    journalStream.replace("@dev", QByteArray::number(quint64(mine.st_dev)));
    journalStream.replace("@ino", QByteArray::number(quint64(mine.st_ino)));
    // Each row is checked against the same descriptor, so only the text decides the result.
    QCOMPARE(SystemJournal::isJournalStream(journalStream, stream.handle()), sameStream);
}

void SystemJournalTest::aClosedStreamIsNone() {
    // With descriptor -1 there is no file to stat, so even well-formed text names nothing.
    QVERIFY(!SystemJournal::isJournalStream("1:2", -1));
}

// Standard error decides: the record uses the journal only when it reads standard error.
void SystemJournalTest::forStandardError_data() {
    QTest::addColumn<bool>("set");
    QTest::addColumn<bool>("matching");
    QTest::newRow("no JOURNAL_STREAM") << false << false;
    QTest::newRow("JOURNAL_STREAM of another stream") << true << false;
    QTest::newRow("JOURNAL_STREAM of standard error") << true << true;
}

void SystemJournalTest::forStandardError() {
    QFETCH(bool, set);
    QFETCH(bool, matching);
    struct stat error {};
    // Standard error's real device and inode are taken at run time; the "another stream" row adds
    // one to the inode so the text names a different file on the same device.
    QVERIFY(::fstat(STDERR_FILENO, &error) == 0);
    if (set)
        qputenv("JOURNAL_STREAM",
                QByteArray::number(quint64(error.st_dev)) + ':' +
                    QByteArray::number(quint64(error.st_ino) + (matching ? 0 : 1)));
    // Non-null exactly when the variable names standard error; an unset variable and a mismatch
    // both give null.
    QCOMPARE(SystemJournal::forStandardError() != nullptr, matching);
}

// The message is the line as standard error shows it; each value is a field of its own,
// unescaped, and a value that is absent has none.
void SystemJournalTest::fieldsOfAnEntry_data() {
    QTest::addColumn<UsageEntry>("entry");
    QTest::addColumn<QByteArrayList>("fields");
    // glibc sets this to the base name of the running program, so the expected identifier follows
    // the test binary.
    const QByteArray identifier = "SYSLOG_IDENTIFIER=" + QByteArray(program_invocation_short_name);
    // In MESSAGE the quote is escaped as \" and the newline as \x0a, while the SOUNDBOARD fields
    // keep the raw text, newline included.
    QTest::newRow("played from the port")
        << UsageRecord::playedEntry(
               "played", {UsageRecord::Source::Port, 3, 3, QStringLiteral("Blue \"Whale\""),
                          QStringLiteral("two\nlines.wav")})
        << QByteArrayList{
               R"(MESSAGE=soundboard.usage: played source=port switch=3 category=3 label="Blue \"Whale\"" file="two\x0alines.wav")",
               "PRIORITY=6",
               identifier,
               "SOUNDBOARD_EVENT=played",
               "SOUNDBOARD_SOURCE=port",
               "SOUNDBOARD_SWITCH=3",
               "SOUNDBOARD_CATEGORY=3",
               "SOUNDBOARD_LABEL=Blue \"Whale\"",
               "SOUNDBOARD_FILE=two\nlines.wav"};
    // Absent switch and label show as "-" in the message and produce no field at all.
    QTest::newRow("played from the screen, no label")
        << UsageRecord::playedEntry("played", {UsageRecord::Source::Screen, std::nullopt, 4,
                                               std::nullopt, QStringLiteral("a.wav")})
        << QByteArrayList{
               R"(MESSAGE=soundboard.usage: played source=screen switch=- category=4 label=- file="a.wav")",
               "PRIORITY=6",
               identifier,
               "SOUNDBOARD_EVENT=played",
               "SOUNDBOARD_SOURCE=screen",
               "SOUNDBOARD_CATEGORY=4",
               "SOUNDBOARD_FILE=a.wav"};
    // The 90 seconds appear both as idle_s=90 in the message and as their own field.
    QTest::newRow("an idle reset")
        << UsageRecord::idleResetEntry(90)
        << QByteArrayList{"MESSAGE=soundboard.usage: idle-reset idle_s=90", "PRIORITY=6",
                          identifier, "SOUNDBOARD_EVENT=idle-reset", "SOUNDBOARD_IDLE_S=90"};
}

void SystemJournalTest::fieldsOfAnEntry() {
    QFETCH(UsageEntry, entry);
    QFETCH(QByteArrayList, fields);
    // List comparison is ordered, so the fields must also come out in this order.
    QCOMPARE(SystemJournal::journalFields(entry), fields);
}

QTEST_GUILESS_MAIN(SystemJournalTest)
#include "system_journal_test.moc"
