/*
 * Turns each usage event into one record line plus a list of journal fields, and writes it.
 * UsageLine starts with the event name and appends " key=value" pieces in call order, choosing
 * bare, dash or quoted form per value, and keeps the unescaped value as a field whenever one is
 * present. UsageRecord's static builders fix each event's keys and their order. Its event methods
 * pass the finished entry to write, which offers it to the journal first and falls back to the
 * logging category.
 */
#include "board/usage_record.h"

#include <QDebug>

// Every line goes through this category, so its info level alone decides whether write emits
// anything.
Q_LOGGING_CATEGORY(lcUsage, "soundboard.usage")

namespace {

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0 when the byte there
// starts none (the table of well-formed byte sequences of the Unicode standard).
qsizetype utf8SequenceLength(QByteArrayView bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    qsizetype length = 0;
    // Only the second byte's range depends on the lead; the third and fourth bytes always take
    // 0x80 to 0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads 0xC0, 0xC1 and 0xF5 upward fall to the else branch, so they never start a sequence.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut short by the end of the view counts as malformed: a lone 0xE2 as the last
    // byte gives 0 and is escaped.
    if (at + length > bytes.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (qsizetype i = at + 2; i < at + length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

bool isBareWord(QByteArrayView value) {
    // A dash is what an absent value writes, and an empty value would leave nothing after '=', so
    // both go through quoting instead.
    if (value.isEmpty() || value == "-") return false;
    for (char c : value) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

QByteArray fieldName(QByteArrayView key) {
    // The key "length_ms" gives the field name SOUNDBOARD_LENGTH_MS.
    return "SOUNDBOARD_" + key.toByteArray().toUpper();
}

}  // namespace

UsageLine::UsageLine(QByteArrayView event) {
    // The line starts as the bare event name, and the event also becomes the first field.
    entry_.line = event.toByteArray();
    entry_.fields.append({fieldName("event"), event.toByteArray()});
}

QByteArray UsageLine::quoted(QByteArrayView value) {
    static constexpr char kHex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(value.size() + 2);
    out += '"';
    const auto escapeByte = [&](unsigned char b) {
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    };
    // Each step consumes either one escaped or special byte or a whole well-formed sequence, so i
    // advances by at least one.
    for (qsizetype i = 0; i < value.size();) {
        const auto b = static_cast<unsigned char>(value[i]);
        const qsizetype length = utf8SequenceLength(value, i);
        // Malformed bytes are escaped one at a time, so valid text after them is still copied:
        // bytes C3 41 give \xc3 followed by A.
        if (length == 0 || b < 0x20 || b == 0x7F) {
            escapeByte(b);
            ++i;
        } else if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
            ++i;
        } else if (b == 0xC2 && static_cast<unsigned char>(value[i + 1]) <= 0x9F) {
            escapeByte(b);
            escapeByte(static_cast<unsigned char>(value[i + 1]));
            i += 2;
        } else {
            // Everything else, such as the two bytes C3 A9, is copied whole.
            out += value.sliced(i, length);
            i += length;
        }
    }
    out += '"';
    return out;
}

UsageLine& UsageLine::add(QByteArrayView key, const QByteArray& written,
                          std::optional<QByteArray> fieldValue) {
    // Keys are appended without checks, so callers pass only lower-case words.
    entry_.line += ' ';
    entry_.line += key;
    entry_.line += '=';
    entry_.line += written;
    // With no field value the line shows the written dash and the field list skips the key.
    if (fieldValue) entry_.fields.append({fieldName(key), *fieldValue});
    return *this;
}

UsageLine& UsageLine::word(QByteArrayView key, QByteArrayView value) {
    // The field keeps the raw value whether or not the line quotes it.
    return add(key, isBareWord(value) ? value.toByteArray() : quoted(value), value.toByteArray());
}

UsageLine& UsageLine::number(QByteArrayView key, std::optional<qint64> value) {
    // An absent number writes "-" and adds no field; a present one writes the same digits to line
    // and field, such as 5000.
    if (!value) return add(key, "-", std::nullopt);
    const QByteArray digits = QByteArray::number(*value);
    return add(key, digits, digits);
}

UsageLine& UsageLine::text(QByteArrayView key, const std::optional<QString>& value) {
    // An absent text goes through bytes so both give the same dash; a present one is always
    // quoted, so the label Dolphins is written "Dolphins".
    if (!value) return bytes(key, std::nullopt);
    const QByteArray utf8 = value->toUtf8();
    return bytes(key, QByteArrayView(utf8));
}

UsageLine& UsageLine::bytes(QByteArrayView key, std::optional<QByteArrayView> value) {
    if (!value) return add(key, "-", std::nullopt);
    return add(key, quoted(*value), value->toByteArray());
}

QByteArrayView UsageRecord::sourceName(Source source) {
    switch (source) {
        case Source::Screen:
            return "screen";
        case Source::Port:
            return "port";
        case Source::Key:
            return "key";
        case Source::Device:
            return "device";
    }
    // Reached only for a value outside the four enumerators, since each case returns.
    return "unknown";
}

UsageEntry UsageRecord::playedEntry(QByteArrayView event, const Play& play) {
    // A screen play with no switch still writes switch=-, so every played line carries all five
    // keys.
    return UsageLine(event)
        .word("source", sourceName(play.source))
        .number("switch", play.switchNumber)
        .number("category", play.category)
        .text("label", play.label)
        .text("file", play.file)
        .entry();
}

UsageEntry UsageRecord::revealedEntry(const QString& label, const QString& file) {
    return UsageLine("mystery-revealed").text("label", label).text("file", file).entry();
}

UsageEntry UsageRecord::capturedEntry(Source source, int rate, qint64 lengthMs, int overflows) {
    return UsageLine("capture")
        .word("source", sourceName(source))
        .number("rate", rate)
        .number("length_ms", lengthMs)
        .number("overflows", overflows)
        .entry();
}

UsageEntry UsageRecord::idleResetEntry(int idleSeconds) {
    return UsageLine("idle-reset").number("idle_s", idleSeconds).entry();
}

UsageEntry UsageRecord::errorEntry(QByteArrayView stage, const std::optional<QString>& file,
                                   const QString& message) {
    // An error without a file still writes file=- in that place.
    return UsageLine("error")
        .word("stage", stage)
        .text("file", file)
        .text("message", message)
        .entry();
}

void UsageRecord::played(const Play& play) {
    // played and mysteryDrawn share one layout and differ only in the event word.
    write(playedEntry("played", play));
}

void UsageRecord::mysteryDrawn(const Play& draw) {
    write(playedEntry("mystery-drawn", draw));
}

void UsageRecord::mysteryRevealed(const QString& label, const QString& file) {
    write(revealedEntry(label, file));
}

void UsageRecord::captured(Source source, int rate, qint64 lengthMs, int overflows) {
    write(capturedEntry(source, rate, lengthMs, overflows));
}

void UsageRecord::idleReset(int idleSeconds) {
    write(idleResetEntry(idleSeconds));
}

void UsageRecord::error(QByteArrayView stage, const std::optional<QString>& file,
                        const QString& message) {
    write(errorEntry(stage, file, message));
}

void UsageRecord::write(const UsageEntry& entry) {
    // This check comes first, so with info off the journal is not called either.
    if (!lcUsage().isInfoEnabled()) return;
    // A journal that refuses the entry leaves it to standard error, so each entry is written at
    // most once.
    if (journal_ && journal_->send(entry)) return;
    // The line is valid UTF-8 by its escaping, so the text carries it unchanged.
    qCInfo(lcUsage).noquote() << QString::fromUtf8(entry.line);
}
