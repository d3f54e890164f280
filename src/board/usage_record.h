#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <optional>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcUsage)

// One event of the usage record: its line and, for the journal, each value as a field.
struct UsageEntry {
    QByteArray line;
    // Name and raw value of each field present, the event first: ("SOUNDBOARD_EVENT",
    // "played"), ("SOUNDBOARD_CATEGORY", "3"), ... A text's value is its UTF-8 unescaped; a
    // value written as "-" (none) has no field.
    QList<std::pair<QByteArray, QByteArray>> fields;
};

// Where the record goes when the journal reads standard error: one entry with its fields in
// place of the bare line. The app implements it; the board knows no journal library.
class UsageJournal {
public:
    virtual ~UsageJournal() = default;
    // False when the journal did not take it; the line then goes to standard error.
    virtual bool send(const UsageEntry& entry) = 0;
};

// Builds one line of the record: the event's name, then " key=value" for each value in a fixed
// order, so that a shell pipeline can count lines by their words. Keys are lower-case words.
//
// A number or a word of the record's own vocabulary is written bare; a value that is absent is
// written as a bare "-". A text (a label, a file name, a message) is always quoted, and escaped
// so that the line stays one parseable line whatever it holds:
//   - it is written as its UTF-8 bytes between double quotes;
//   - inside the quotes, '"' is written \" and '\' is written \\ ;
//   - every byte below 0x20, the byte 0x7F, each byte of a C1 control character (U+0080 to
//     U+009F) and each byte that is not part of a well-formed UTF-8 sequence is written \xHH,
//     two lower-case hexadecimal digits;
//   - every other byte is written as it is.
// So a line holds no control character and no line break, a quoted value ends at the first
// '"' not preceded by an escaping '\', and reading \xHH as byte HH, \\ as '\' and \" as '"'
// gives back the value's bytes exactly.
class UsageLine {
public:
    explicit UsageLine(QByteArrayView event);

    // A word of the record's vocabulary (a source, a stage); quoted all the same if it ever
    // holds anything but letters, digits, '.', '_' and '-'.
    UsageLine& word(QByteArrayView key, QByteArrayView value);
    UsageLine& number(QByteArrayView key, std::optional<qint64> value);
    UsageLine& text(QByteArrayView key, const std::optional<QString>& value);
    // A text given as bytes, such as a file name no encoding explains.
    UsageLine& bytes(QByteArrayView key, std::optional<QByteArrayView> value);

    const UsageEntry& entry() const { return entry_; }

    // The quoted and escaped form of a text's bytes.
    static QByteArray quoted(QByteArrayView value);

private:
    UsageLine& add(QByteArrayView key, const QByteArray& written,
                   std::optional<QByteArray> fieldValue);

    UsageEntry entry_;
};

// The record of what the station was used for: one line per played sound, mystery game, live
// capture, idle reset and error, through the logging category "soundboard.usage" at info level
// (standard error, which a service's journal keeps), or to the journal with fields when one is
// given. Nothing is written to a file. Turning the category's info level off silences it.
class UsageRecord {
public:
    // What started something: a category button or other control on screen, a port value, the
    // window's keys, an input device's push button.
    enum class Source { Screen, Port, Key, Device };

    struct Play {
        Source source = Source::Screen;
        std::optional<int> switchNumber;  // the port value or push button; none from the screen
        std::optional<int> category;      // none for a file chosen by hand
        std::optional<QString> label;     // none when the category has no label file
        QString file;                     // the file name without its folders
    };

    explicit UsageRecord(UsageJournal* journal = nullptr) : journal_(journal) {}

    // played source=port switch=3 category=3 label="Blue Whale" file="Blue Whale 2.wav"
    void played(const Play& play);
    // mystery-drawn source=screen switch=- category=7 label="Dolphins" file="click.wav"
    void mysteryDrawn(const Play& draw);
    // mystery-revealed label="Dolphins" file="click.wav": what the answer window shows.
    void mysteryRevealed(const QString& label, const QString& file);
    // capture source=port rate=22050 length_ms=5000 overflows=0, at the capture's end.
    void captured(Source source, int rate, qint64 lengthMs, int overflows);
    // idle-reset idle_s=120
    void idleReset(int idleSeconds);
    // error stage=play file="x.wav" message="..."; stage is a word such as play, capture,
    // library, port.
    void error(QByteArrayView stage, const std::optional<QString>& file, const QString& message);

    static QByteArrayView sourceName(Source source);

    // The line for each kind of event, as written.
    static UsageEntry playedEntry(QByteArrayView event, const Play& play);
    static UsageEntry revealedEntry(const QString& label, const QString& file);
    static UsageEntry capturedEntry(Source source, int rate, qint64 lengthMs, int overflows);
    static UsageEntry idleResetEntry(int idleSeconds);
    static UsageEntry errorEntry(QByteArrayView stage, const std::optional<QString>& file,
                                 const QString& message);

    void write(const UsageEntry& entry);

private:
    UsageJournal* journal_;
};
