/*
 * Tests the usage record's line format and where its entries go. UsageLine::quoted and the
 * UsageLine builder are checked against expected text and read back with parse, a small reader of
 * the key=value grammar, and with isOneLineOfText. UsageRecord's entry functions are checked for
 * their line text and for the journal fields that mirror each line's values. destination and
 * eachEventWritesOneLine use LogCapture to see what reaches the logging category and FakeJournal
 * to see what is sent to a journal. dailyReport runs the awk report pipeline from the service
 * notes under /bin/sh on lines shaped like journal output.
 */
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QtTest>
#include <optional>

#include "board/usage_record.h"

// Registers UsageEntry so that lines_data can hold it in a data column.
Q_DECLARE_METATYPE(UsageEntry)

namespace {

using Source = UsageRecord::Source;
using Play = UsageRecord::Play;

// Reads a record line back the way a shell pipeline can: the event is the text up to the first
// space; then each field is a key up to '=' and a value that is either bare, up to the next
// space, or quoted, up to the first '"' not taken by a backslash. Decoding a quoted value reads
// \xHH as byte HH and \\ and \" as the second character. Nothing on failure.
struct ParsedLine {
    // The text before the first space, or the whole line when it has no space.
    QByteArray event;
    // Keys in line order, duplicates included; values keeps only the last value for a repeated
    // key, because insert replaces.
    QList<QByteArray> keys;
    QMap<QByteArray, QByteArray> values;  // quoted values decoded
};

// Only lowercase hex digits are accepted, so an escape written with uppercase digits makes the
// line fail to parse.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Gives nullopt for a field without '=', an unterminated quote, a backslash at the very end, an
// unknown escape, or a closing quote followed by anything but a space or the end. Example:
// label="He said \"hi\"" gives key label with the value He said "hi".
std::optional<ParsedLine> parse(const QByteArray& line) {
    ParsedLine parsed;
    qsizetype at = line.indexOf(' ');
    // With no space the whole line is the event, and the loop below is skipped because at is
    // negative.
    parsed.event = line.first(at < 0 ? line.size() : at);
    // At the top of each pass, at points at the space that comes before the next field.
    while (at >= 0 && at < line.size()) {
        ++at;  // the space
        const qsizetype equals = line.indexOf('=', at);
        if (equals < 0) return std::nullopt;
        const QByteArray key = line.sliced(at, equals - at);
        at = equals + 1;
        QByteArray value;
        // A value is quoted only when '"' follows the '=' directly; anything else is a bare value.
        if (at < line.size() && line[at] == '"') {
            for (++at;; ++at) {
                if (at >= line.size()) return std::nullopt;
                const char c = line[at];
                if (c == '"') break;
                if (c != '\\') {
                    value += c;
                    continue;
                }
                if (at + 1 >= line.size()) return std::nullopt;
                const char next = line[++at];
                if (next == '\\' || next == '"') {
                    value += next;
                } else if (next == 'x' && at + 2 < line.size() && hexDigit(line[at + 1]) >= 0 &&
                           hexDigit(line[at + 2]) >= 0) {
                    value +=
                        static_cast<char>(hexDigit(line[at + 1]) * 16 + hexDigit(line[at + 2]));
                    // Steps over the first hex digit here; the loop's own increment then steps
                    // over the second.
                    at += 2;
                } else {
                    return std::nullopt;
                }
            }
            ++at;  // the closing quote
            // Text glued to a closing quote, as in "a"b, is rejected rather than read as part of
            // the value or as a new field.
            if (at < line.size() && line[at] != ' ') return std::nullopt;
        } else {
            // A bare value runs to the next space or the end of the line, and it is empty when a
            // space follows the '=' directly.
            const qsizetype space = line.indexOf(' ', at);
            const qsizetype end = space < 0 ? line.size() : space;
            value = line.sliced(at, end - at);
            at = end;
        }
        parsed.keys << key;
        parsed.values.insert(key, value);
        // Stops after a field that reaches the end of the line; otherwise at now points at the
        // following space.
        if (at >= line.size()) break;
    }
    return parsed;
}

// A line that a terminal, a journal and a pipeline all take as one line of text.
bool isOneLineOfText(const QByteArray& line) {
    for (char c : line) {
        const auto b = static_cast<unsigned char>(c);
        // Every byte below 0x20 fails, tab, newline and carriage return included, and so does the
        // delete byte.
        if (b < 0x20 || b == 0x7F) return false;
    }
    // Converting to QString replaces invalid UTF-8 sequences, so bytes that are not valid UTF-8
    // come back changed and fail the comparison.
    return QString::fromUtf8(line).toUtf8() == line;
}

// Takes what reaches the logging categories while it lives.
class LogCapture {
public:
    // The message handler is a plain function pointer with no object, so it reaches this
    // instance's list through the static lines_. Only one LogCapture can collect at a time.
    LogCapture() {
        lines_ = &lines;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    // Puts back the handler that was installed before and stops collecting.
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        lines_ = nullptr;
    }
    // Copying is deleted because lines_ points at this instance's own list.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // "category info: message" for each message.
    QStringList lines;

private:
    // Writes each message as category, level and text, for example "soundboard.usage info: played
    // ...". The event is therefore the third space-separated word. Messages that arrive after
    // destruction are dropped by the null check.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!lines_) return;
        // Debug, critical and fatal messages all show as other.
        const char* level = type == QtInfoMsg ? "info" : type == QtWarningMsg ? "warning" : "other";
        *lines_ << QStringLiteral("%1 %2: %3")
                       .arg(QLatin1String(context.category), QLatin1String(level), text);
    }

    static inline QStringList* lines_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

// Keeps every entry's line whether or not it takes it. The value returned by send tells the record
// whether the journal accepted the entry.
class FakeJournal : public UsageJournal {
public:
    explicit FakeJournal(bool takes) : takes_(takes) {}
    bool send(const UsageEntry& entry) override {
        lines << entry.line;
        // takes_ is fixed at construction, so a fake either takes every entry or refuses every
        // entry.
        return takes_;
    }
    QList<QByteArray> lines;

private:
    bool takes_;
};

}  // namespace

// Declared ahead of the definitions: the tables below hold raw strings that moc does not read.
class UsageRecordTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void quoting_data();
    void quoting();
    void lines_data();
    void lines();
    void awkwardNamesParse_data();
    void awkwardNamesParse();
    void destination_data();
    void destination();
    void eachEventWritesOneLine();
    void dailyReport_data();
    void dailyReport();
};

void UsageRecordTest::cleanup() {
    // destination may silence soundboard.usage.info; an empty rule string resets the filters, so
    // later tests log again.
    QLoggingCategory::setFilterRules(QString());
}

// Each row: a value's bytes and their quoted form.
void UsageRecordTest::quoting_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("quoted");

    QTest::newRow("plain words") << QByteArray("Blue Whale") << QByteArray(R"("Blue Whale")");
    QTest::newRow("empty") << QByteArray("") << QByteArray(R"("")");
    QTest::newRow("double quotes")
        << QByteArray(R"(He said "hi")") << QByteArray(R"("He said \"hi\"")");
    QTest::newRow("backslashes") << QByteArray(R"(C:\Pelagon\)")
                                 << QByteArray(R"("C:\\Pelagon\\")");
    QTest::newRow("text that looks like an escape")
        << QByteArray(R"(\x41)") << QByteArray(R"("\\x41")");
    QTest::newRow("text that looks like the next field")
        << QByteArray(R"(a" file="b)") << QByteArray(R"("a\" file=\"b")");
    // Control bytes are written as \x and two lowercase hex digits, which keeps the quoted value
    // on one line.
    QTest::newRow("newline, tab, carriage return")
        << QByteArray("one\ntwo\tthree\r") << QByteArray(R"("one\x0atwo\x09three\x0d")");
    QTest::newRow("zero byte") << QByteArray("a\0b", 3) << QByteArray(R"("a\x00b")");
    QTest::newRow("escape and delete")
        << QByteArray("\x1b[1m\x7f") << QByteArray(R"("\x1b[1m\x7f")");
    QTest::newRow("accents and a whale kept")
        << QByteArray("Baleine \xc3\xa0 bosse \xf0\x9f\x90\x8b")
        << QByteArray("\"Baleine \xc3\xa0 bosse \xf0\x9f\x90\x8b\"");
    QTest::newRow("no-break space kept") << QByteArray(
                                                "a\xc2\xa0"
                                                "b")
                                         << QByteArray(
                                                "\"a\xc2\xa0"
                                                "b\"");
    QTest::newRow("C1 control escaped") << QByteArray(
                                               "a\xc2\x85"
                                               "b")
                                        << QByteArray(R"("a\xc2\x85b")");
    // From this row on, the value bytes do not form valid UTF-8, and each stray byte is escaped so
    // the written line stays valid UTF-8.
    QTest::newRow("a Latin-1 byte") << QByteArray("caf\xe9.wav") << QByteArray(R"("caf\xe9.wav")");
    QTest::newRow("a byte no encoding explains")
        << QByteArray("\xff\xfe") << QByteArray(R"("\xff\xfe")");
    QTest::newRow("a sequence cut short at the end")
        << QByteArray("euro\xe2\x82") << QByteArray(R"("euro\xe2\x82")");
    QTest::newRow("a sequence cut short by a quote")
        << QByteArray("\xe2\"") << QByteArray(R"("\xe2\"")");
    QTest::newRow("an overlong slash") << QByteArray("\xc0\xaf") << QByteArray(R"("\xc0\xaf")");
    QTest::newRow("an encoded surrogate")
        << QByteArray("\xed\xa0\x80") << QByteArray(R"("\xed\xa0\x80")");
    QTest::newRow("above the last code point")
        << QByteArray("\xf4\x90\x80\x80") << QByteArray(R"("\xf4\x90\x80\x80")");
    QTest::newRow("a stray continuation byte") << QByteArray(
                                                      "a\x80"
                                                      "b")
                                               << QByteArray(R"("a\x80b")");
}

void UsageRecordTest::quoting() {
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, quoted);
    const QByteArray written = UsageLine::quoted(value);
    QCOMPARE(written, quoted);
    QVERIFY(isOneLineOfText(written));
    // The "x v=" prefix makes the quoted form a complete field, so parse must give back exactly
    // the bytes that were quoted.
    const auto parsed = parse("x v=" + written);
    QVERIFY(parsed);
    QCOMPARE(parsed->values.value("v"), value);
}

// Each row: an event as the board will record it, its line, and the journal fields it has.
void UsageRecordTest::lines_data() {
    QTest::addColumn<UsageEntry>("entry");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArrayList>("fieldNames");  // after SOUNDBOARD_EVENT

    const QString blueWhale = QStringLiteral("Blue Whale");
    QTest::newRow("played from the port")
        << UsageRecord::playedEntry(
               "played", Play{Source::Port, 3, 3, blueWhale, QStringLiteral("Blue Whale 2.wav")})
        << QByteArray(
               R"(played source=port switch=3 category=3 label="Blue Whale" file="Blue Whale 2.wav")")
        << QByteArrayList{"SOURCE", "SWITCH", "CATEGORY", "LABEL", "FILE"};
    // A missing switch is written as '-' in the line and leaves SOUNDBOARD_SWITCH out of the
    // fields.
    QTest::newRow("played from a category button")
        << UsageRecord::playedEntry("played",
                                    Play{Source::Screen, std::nullopt, 12, QStringLiteral("Seals"),
                                         QStringLiteral("bark.wav")})
        << QByteArray(R"(played source=screen switch=- category=12 label="Seals" file="bark.wav")")
        << QByteArrayList{"SOURCE", "CATEGORY", "LABEL", "FILE"};
    QTest::newRow("played from the window's keys")
        << UsageRecord::playedEntry("played", Play{Source::Key, 5, 5, QStringLiteral("Cod"),
                                                   QStringLiteral("grunt.wav")})
        << QByteArray(R"(played source=key switch=5 category=5 label="Cod" file="grunt.wav")")
        << QByteArrayList{"SOURCE", "SWITCH", "CATEGORY", "LABEL", "FILE"};
    QTest::newRow("played from an input device")
        << UsageRecord::playedEntry("played", Play{Source::Device, 14, 14, QStringLiteral("Rain"),
                                                   QStringLiteral("rain.wav")})
        << QByteArray(R"(played source=device switch=14 category=14 label="Rain" file="rain.wav")")
        << QByteArrayList{"SOURCE", "SWITCH", "CATEGORY", "LABEL", "FILE"};
    QTest::newRow("a file chosen by hand")
        << UsageRecord::playedEntry("played", Play{Source::Screen, std::nullopt, std::nullopt,
                                                   std::nullopt, QStringLiteral("mine.wav")})
        << QByteArray(R"(played source=screen switch=- category=- label=- file="mine.wav")")
        << QByteArrayList{"SOURCE", "FILE"};
    // A missing label gives label=- and no LABEL field. The empty label in the next row is written
    // as "" and keeps its field.
    QTest::newRow("a category without a label file")
        << UsageRecord::playedEntry("played",
                                    Play{Source::Port, 9, 9, std::nullopt, QStringLiteral("a.wav")})
        << QByteArray(R"(played source=port switch=9 category=9 label=- file="a.wav")")
        << QByteArrayList{"SOURCE", "SWITCH", "CATEGORY", "FILE"};
    QTest::newRow("a category with an empty label")
        << UsageRecord::playedEntry("played",
                                    Play{Source::Port, 9, 9, QString(), QStringLiteral("a.wav")})
        << QByteArray(R"(played source=port switch=9 category=9 label="" file="a.wav")")
        << QByteArrayList{"SOURCE", "SWITCH", "CATEGORY", "LABEL", "FILE"};
    // mystery-drawn has the same layout as played; here the switch and the category differ, 15 and
    // 7.
    QTest::newRow("a mystery drawn from the port")
        << UsageRecord::playedEntry(
               "mystery-drawn",
               Play{Source::Port, 15, 7, QStringLiteral("Dolphins"), QStringLiteral("click.wav")})
        << QByteArray(
               R"(mystery-drawn source=port switch=15 category=7 label="Dolphins" file="click.wav")")
        << QByteArrayList{"SOURCE", "SWITCH", "CATEGORY", "LABEL", "FILE"};
    QTest::newRow("a mystery revealed")
        << UsageRecord::revealedEntry(QStringLiteral("Dolphins"), QStringLiteral("click.wav"))
        << QByteArray(R"(mystery-revealed label="Dolphins" file="click.wav")")
        << QByteArrayList{"LABEL", "FILE"};
    QTest::newRow("a timed capture from the port")
        << UsageRecord::capturedEntry(Source::Port, 22050, 5000, 0)
        << QByteArray("capture source=port rate=22050 length_ms=5000 overflows=0")
        << QByteArrayList{"SOURCE", "RATE", "LENGTH_MS", "OVERFLOWS"};
    QTest::newRow("a capture from the screen with overflows")
        << UsageRecord::capturedEntry(Source::Screen, 44100, 93421, 3)
        << QByteArray("capture source=screen rate=44100 length_ms=93421 overflows=3")
        << QByteArrayList{"SOURCE", "RATE", "LENGTH_MS", "OVERFLOWS"};
    // Numbers and plain words are written bare, without quotes.
    QTest::newRow("an idle reset")
        << UsageRecord::idleResetEntry(120) << QByteArray("idle-reset idle_s=120")
        << QByteArrayList{"IDLE_S"};
    QTest::newRow("an error with its file")
        << UsageRecord::errorEntry("play", QStringLiteral("bad.wav"),
                                   QStringLiteral("File contains data in an unknown format."))
        << QByteArray(
               R"(error stage=play file="bad.wav" message="File contains data in an unknown format.")")
        << QByteArrayList{"STAGE", "FILE", "MESSAGE"};
    QTest::newRow("an error without a file")
        << UsageRecord::errorEntry("capture", std::nullopt, QStringLiteral("no input device"))
        << QByteArray(R"(error stage=capture file=- message="no input device")")
        << QByteArrayList{"STAGE", "MESSAGE"};
    // A stage with a space in it is quoted, while a plain stage such as play stays bare.
    QTest::newRow("a stage that is no plain word is quoted")
        << UsageRecord::errorEntry("read file", std::nullopt, QStringLiteral("x"))
        << QByteArray(R"(error stage="read file" file=- message="x")")
        << QByteArrayList{"STAGE", "MESSAGE"};
}

void UsageRecordTest::lines() {
    QFETCH(UsageEntry, entry);
    QFETCH(QByteArray, line);
    QFETCH(QByteArrayList, fieldNames);
    QCOMPARE(entry.line, line);
    QByteArrayList names;
    for (const auto& field : entry.fields) names << field.first;
    QByteArrayList expected{"SOUNDBOARD_EVENT"};
    for (const QByteArray& name : fieldNames) expected << "SOUNDBOARD_" + name;
    // Field names are SOUNDBOARD_EVENT followed by SOUNDBOARD_ plus each expected name, in that
    // order.
    QCOMPARE(names, expected);
    // The first field's value must equal the event word, which is the line up to its first space.
    QCOMPARE(entry.fields.first().second, line.first(line.indexOf(' ')));
    // Every field a journal gets is a value of the line, decoded.
    const auto parsed = parse(line);
    QVERIFY(parsed);
    for (const auto& [name, value] : entry.fields) {
        if (name == "SOUNDBOARD_EVENT") continue;
        // A journal name maps to a line key by dropping the prefix and lowercasing, so
        // SOUNDBOARD_LENGTH_MS maps to length_ms. Values given as '-' have no field, so they are
        // not checked here.
        const QByteArray key = name.sliced(qstrlen("SOUNDBOARD_")).toLower();
        QCOMPARE(parsed->values.value(key), value);
    }
}

// Awkward labels and file names in a played line: the line stays one line, its fields stay
// in place and each value reads back as it was.
void UsageRecordTest::awkwardNamesParse_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("file");  // the file name's bytes as the folder holds them

    QTest::newRow("quotes") << QStringLiteral(R"(The "Big" One)") << QByteArray(R"("q".wav)");
    QTest::newRow("spaces only") << QStringLiteral("   ") << QByteArray(" .wav");
    QTest::newRow("backslashes") << QStringLiteral(R"(back\slash\)")
                                 << QByteArray(R"(C:\Pelagon\Switch_1\a.wav)");
    QTest::newRow("newlines") << QStringLiteral("two\nlines") << QByteArray("a\nb.wav");
    QTest::newRow("a field inside a label")
        << QStringLiteral(R"(x" category=99 file=")") << QByteArray("switch=1 category=2");
    QTest::newRow("bytes no encoding explains")
        << QStringLiteral("Wal\u00e4") << QByteArray("Wal\xe4\xff.wav");
    QTest::newRow("a label with a lone surrogate")
        << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")) << QByteArray("x.wav");
    QTest::newRow("every control byte") << QStringLiteral("\t\x01\x1f")
                                        << QByteArray(
                                               "\x01\x02\x1f\x7f"
                                               ".wav");
    QTest::newRow("an escape's look-alike") << QStringLiteral(R"(\x22)") << QByteArray(R"(\\"\x)");
}

void UsageRecordTest::awkwardNamesParse() {
    QFETCH(QString, label);
    QFETCH(QByteArray, file);
    // word and number write bare values, text writes a QString as UTF-8, and bytes writes the raw
    // file-name bytes as they are.
    const UsageEntry entry = UsageLine("played")
                                 .word("source", "port")
                                 .number("switch", 3)
                                 .number("category", 3)
                                 .text("label", label)
                                 .bytes("file", QByteArrayView(file))
                                 .entry();
    QVERIFY2(isOneLineOfText(entry.line), entry.line.constData());
    const auto parsed = parse(entry.line);
    QVERIFY(parsed);
    QCOMPARE(parsed->event, QByteArray("played"));
    QCOMPARE(parsed->keys, (QByteArrayList{"source", "switch", "category", "label", "file"}));
    QCOMPARE(parsed->values.value("category"), QByteArray("3"));
    // A QString holds text: its UTF-8 comes back, with the replacement for a lone surrogate.
    QCOMPARE(parsed->values.value("label"), label.toUtf8());
    QCOMPARE(parsed->values.value("file"), file);
    // The fields a shell counts by stay where they are, whitespace-split.
    const QList<QByteArray> words = entry.line.split(' ');
    QCOMPARE(words.value(0), QByteArray("played"));
    // source and switch are bare and come before any quoted value, so the first four words stay
    // fixed whatever the label and file hold. Spaces inside quoted values shift only later words.
    QCOMPARE(words.value(3), QByteArray("category=3"));
}

// Where a line goes: the category's info level on standard error, or the journal when one
// is given and takes it; a silenced category sends nowhere.
void UsageRecordTest::destination_data() {
    QTest::addColumn<int>("journal");  // 0 none, 1 takes entries, 2 refuses them
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("logged");
    QTest::addColumn<int>("journalled");
    // No journal means the category logs the entry. A journal that takes it gets it alone. A
    // refusing journal is still tried, and the category gets the entry as well. A silenced
    // category writes to neither, even when a journal is given.
    QTest::newRow("no journal: the category") << 0 << true << 1 << 0;
    QTest::newRow("a journal: only the journal") << 1 << true << 0 << 1;
    QTest::newRow("a journal that refuses: the category too") << 2 << true << 1 << 1;
    QTest::newRow("silenced, no journal") << 0 << false << 0 << 0;
    QTest::newRow("silenced, a journal") << 1 << false << 0 << 0;
}

void UsageRecordTest::destination() {
    QFETCH(int, journal);
    QFETCH(bool, enabled);
    QFETCH(int, logged);
    QFETCH(int, journalled);
    // The rule only has to be set before the entry is written; cleanup removes it afterwards.
    if (!enabled) QLoggingCategory::setFilterRules(QStringLiteral("soundboard.usage.info=false"));
    // Only row value 1 builds a journal that takes entries, so row value 2 gets one that refuses
    // them.
    FakeJournal fake(journal == 1);
    // Row value 0 passes nullptr, which means the record has no journal.
    UsageRecord record(journal == 0 ? nullptr : &fake);
    LogCapture capture;
    record.played(
        Play{Source::Port, 3, 3, QStringLiteral("Blue Whale"), QStringLiteral("Blue Whale 2.wav")});
    const QByteArray line =
        R"(played source=port switch=3 category=3 label="Blue Whale" file="Blue Whale 2.wav")";
    QStringList expectedLogged;
    for (int i = 0; i < logged; ++i)
        expectedLogged << QStringLiteral("soundboard.usage info: ") + QString::fromUtf8(line);
    QCOMPARE(capture.lines, expectedLogged);
    // QList(n, line) holds n copies, so journalled is one copy or none.
    QCOMPARE(fake.lines, QList<QByteArray>(journalled, line));
}

// Each call writes its own line through the category.
void UsageRecordTest::eachEventWritesOneLine() {
    LogCapture capture;
    UsageRecord record;
    record.played(
        Play{Source::Screen, std::nullopt, 1, QStringLiteral("A"), QStringLiteral("a.wav")});
    record.mysteryDrawn(
        Play{Source::Screen, std::nullopt, 2, QStringLiteral("B"), QStringLiteral("b.wav")});
    record.mysteryRevealed(QStringLiteral("B"), QStringLiteral("b.wav"));
    record.captured(Source::Screen, 22050, 1500, 1);
    record.idleReset(60);
    record.error("library", std::nullopt, QStringLiteral("no folder"));
    QStringList events;
    // Section 2 of "category level: text" is the event word, as in the handler's format.
    for (const QString& line : capture.lines) events << line.section(QLatin1Char(' '), 2, 2);
    QCOMPARE(events, (QStringList{"played", "mystery-drawn", "mystery-revealed", "capture",
                                  "idle-reset", "error"}));
}

// The plays-per-category-per-day reports of the service notes, run on lines this record
// wrote as the journal shows them, with other lines and awkward labels in between: on a
// station, and on the machine that collects several stations' journals (a host column).
void UsageRecordTest::dailyReport_data() {
    QTest::addColumn<QByteArray>("command");  // how the notes' report line starts
    QTest::addColumn<bool>("hosts");
    QTest::addColumn<QByteArray>("report");
    // The station report has no host column. The collector's report splits the same plays by host,
    // so category 3 on the first day becomes one play for each station.
    QTest::newRow("a station") << QByteArray("journalctl --user ") << false
                               << QByteArray(
                                      "2024-05-01 category 3 2\n"
                                      "2024-05-01 category 12 1\n"
                                      "2024-05-02 category 3 1\n"
                                      "2024-05-02 category 30 1\n");
    QTest::newRow("the collector") << QByteArray("journalctl -D ") << true
                                   << QByteArray(
                                          "2024-05-01 station-1 category 3 1\n"
                                          "2024-05-01 station-1 category 12 1\n"
                                          "2024-05-01 station-2 category 3 1\n"
                                          "2024-05-02 station-1 category 3 1\n"
                                          "2024-05-02 station-2 category 30 1\n");
}

void UsageRecordTest::dailyReport() {
    QFETCH(QByteArray, command);
    QFETCH(bool, hosts);
    QFETCH(QByteArray, report);
    // SOUNDBOARD_SERVICE_NOTES is a path supplied by the build. The report is read from the notes,
    // so the exact pipeline written there is the one that gets tested.
    QFile notes(QStringLiteral(SOUNDBOARD_SERVICE_NOTES));
    QVERIFY(notes.open(QIODevice::ReadOnly));
    QByteArray pipeline;
    for (const QByteArray& line : notes.readAll().split('\n'))
        if (line.trimmed().startsWith(command) && line.contains("| awk ")) pipeline = line;
    QVERIFY2(!pipeline.isEmpty(), "the notes show no such journalctl ... | awk report");
    // Everything after journalctl reads the journal's lines from standard input here.
    pipeline = pipeline.sliced(pipeline.indexOf('|') + 1);

    // Builds a played line from the port whose switch equals its category, with the given label.
    const auto played = [](int category, const QString& label) {
        return UsageRecord::playedEntry(
                   "played", Play{Source::Port, category, category, label, QStringLiteral("x.wav")})
            .line;
    };
    // Shapes a message as a journal line: the time, then a station-N host column when hosts is
    // set, then the program with its pid, then the message.
    const auto shown = [&](const char* time, int station, const QByteArray& message) {
        QByteArray line(time);
        if (hosts) line += " station-" + QByteArray::number(station);
        return line + " soundboard[4242]: " + message + '\n';
    };
    // The prefix that the journal shows for the usage category ahead of each record line.
    const QByteArray usage = "soundboard.usage: ";
    QByteArray input;
    input += shown("2024-05-01T09:00:01+0200", 1, usage + played(3, QStringLiteral("Whale")));
    input += shown("2024-05-01T09:10:00+0200", 2, usage + played(3, QStringLiteral("Whale")));
    // The label holds text that looks like category 3 fields. It must not count there; this line
    // counts once, for category 12.
    input += shown("2024-05-01T09:11:00+0200", 1,
                   usage + played(12, QStringLiteral("played source=port switch=3 category=3")));
    // A line from another category, a mystery-drawn line and an error line all carry category
    // text, and none of them is counted in the expected report.
    input += shown("2024-05-01T09:12:00+0200", 1, "soundboard.station: library /x/ port on");
    input +=
        shown("2024-05-01T09:13:00+0200", 1,
              usage + UsageRecord::playedEntry(
                          "mystery-drawn", Play{Source::Screen, std::nullopt, 3,
                                                QStringLiteral("Whale"), QStringLiteral("y.wav")})
                          .line);
    input += shown(
        "2024-05-01T09:14:00+0200", 1,
        usage + UsageRecord::errorEntry("play", QStringLiteral("x.wav"),
                                        QStringLiteral(" played source=port switch=3 category=3"))
                    .line);
    // The record escapes the newline in this label, so the entry stays a single journal line. The
    // quotes in the next label are escaped the same way.
    input += shown("2024-05-02T17:59:59+0200", 1, usage + played(3, QStringLiteral("a\nb")));
    input += shown("2024-05-02T18:00:00+0200", 2, usage + played(30, QStringLiteral("\"q\"")));

    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(pipeline)});
    QVERIFY(shell.waitForStarted());
    shell.write(input);
    shell.closeWriteChannel();
    // Allows thirty seconds. Any output on standard error or a non-zero exit fails the test before
    // the report is compared.
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(shell.readAllStandardError(), QByteArray());
    QCOMPARE(shell.exitCode(), 0);
    QCOMPARE(shell.readAllStandardOutput(), report);
}

QTEST_GUILESS_MAIN(UsageRecordTest)
#include "usage_record_test.moc"
