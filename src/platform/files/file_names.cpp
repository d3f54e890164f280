/*
 * Converts file names between raw bytes and QString so that any byte string survives the round
 * trip. decodeFileName walks the bytes with decodeSequence, taking each well-formed UTF-8 sequence
 * as its character and each other byte as the single unit kKeptByteBase + byte. encodeFileName
 * reverses this: it writes kept bytes back as themselves and every other character as UTF-8
 * through appendUtf8. isKeptByte is shared by encodeFileName and displayFileName, so both agree on
 * which units are kept bytes.
 */
#include "file_names.h"

#include <cstdint>

namespace {

// Bytes below 0x80 always decode as ASCII, so a kept byte is only ever one of the units U+DC80 to
// U+DCFF.
constexpr char16_t kKeptByteBase = 0xDC00;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `at` and its code point, or 0 when the byte
// there does not begin one (overlong forms, surrogates and values past U+10FFFF included).
int decodeSequence(std::string_view bytes, std::size_t at, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    int length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is rejected, so each of its bytes is kept on its
    // own: a trailing 0xC3 becomes U+DCC3.
    if (at + static_cast<std::size_t>(length) > bytes.size()) return 0;
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        if (!isContinuation(next)) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 yields code point 0, which is below 0x80, so C0 is
    // kept as U+DCC0 and 80 is then tried as a start of its own.
    if (codePoint < minimum || codePoint > 0x10FFFF) return 0;
    // Without this, ED B2 80 would decode to U+DC80, the very unit that stands for a kept byte
    // 0x80, and encoding would then give back one byte instead of three.
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
    return length;
}

bool isKeptByte(QStringView name, qsizetype i) {
    const char16_t unit = name[i].unicode();
    if (unit < kKeptByteBase + 0x80 || unit > kKeptByteBase + 0xFF) return false;
    // The low half of a proper surrogate pair is a character, not a kept byte.
    return i == 0 || !QChar::isHighSurrogate(name[i - 1].unicode());
}

// Callers pass at most U+10FFFF and never a surrogate; for example U+00E9 becomes C3 A9.
void appendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xC0 | (c >> 6)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xE0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (c >> 18)));
        out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

QString decodeFileName(std::string_view bytes) {
    QString name;
    // Each byte yields at most one UTF-16 unit (a 4-byte sequence yields two), so the name never
    // outgrows this reservation.
    name.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t c = 0;
        const int length = decodeSequence(bytes, at, c);
        if (length == 0) {
            // Only the offending byte is consumed and the next byte is tried as a new start:
            // "\xFFa" becomes U+DCFF followed by 'a'.
            name.append(QChar(
                static_cast<char16_t>(kKeptByteBase + static_cast<unsigned char>(bytes[at]))));
            ++at;
            continue;
        }
        // Code points above U+FFFF come out as a surrogate pair, which is what isKeptByte later
        // tells apart from a kept byte.
        name.append(QString::fromUcs4(&c, 1));
        at += static_cast<std::size_t>(length);
    }
    return name;
}

QByteArray encodeFileName(QStringView name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // This test must come first, because kept-byte units are themselves low surrogates and
        // would otherwise fall into the lone-surrogate branch.
        if (isKeptByte(name, i)) {
            bytes.append(static_cast<char>(unit - kKeptByteBase));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < name.size() &&
                   QChar::isLowSurrogate(name[i + 1].unicode())) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, name[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            // A lone surrogate that is no kept byte, such as an unpaired high surrogate, has no
            // UTF-8 form and is written as U+FFFD (EF BF BD).
            appendUtf8(bytes, QChar::ReplacementCharacter);
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

QString displayFileName(QStringView name) {
    QString shown = name.toString();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // The test runs on `name`, not on `shown`; the two have the same indices because one
        // replacement unit takes the place of one kept unit.
        if (isKeptByte(name, i)) shown[i] = QChar(QChar::ReplacementCharacter);
    }
    return shown;
}
