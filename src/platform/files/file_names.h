#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <string_view>

// A file name on this system is a string of bytes; the board's texts are Unicode. A name in
// valid UTF-8 decodes as usual. A name that is not keeps each byte that does not decode as the
// lone surrogate U+DC00 + byte, so encoding the text gives back exactly the bytes that were
// listed and every file a folder holds can be opened, whatever its name's encoding.
QString decodeFileName(std::string_view bytes);
QByteArray encodeFileName(QStringView name);

// The same text as a caption can show it: each kept byte becomes U+FFFD.
QString displayFileName(QStringView name);
