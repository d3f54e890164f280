#pragma once

#include <QByteArray>

// The 44-byte header of a 16-bit mono 22050 Hz WAV that promises 4096 bytes of samples and
// carries none: a truncated file, and with left() any shorter fragment of a header.
inline QByteArray wavHeaderWithoutSamples() {
    return QByteArray(
        "RIFF\x24\x10\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x22\x56\x00\x00"
        "\x44\xac\x00\x00\x02\x00\x10\x00"  // "data" stands apart: \x00da would be one escape
        "data\x00\x10\x00\x00",
        44);
}
