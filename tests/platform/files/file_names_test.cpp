#include <fcntl.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest>
#include <string>

#include "platform/files/file_names.h"
#include "platform/files/folder_listing.h"

class FileNamesTest : public QObject {
    Q_OBJECT

private slots:
    // Every name's bytes come back exactly; valid UTF-8 reads as its characters, and what a
    // caption shows puts U+FFFD where a byte could not be read.
    void namesKeepTheirBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        const QString r(QChar::ReplacementCharacter);
        QTest::newRow("ascii") << QByteArray("Humpback 1.wav") << "Humpback 1.wav";
        QTest::newRow("utf-8") << QByteArray("Gr\xc3\xbc\xc3\x9f.wav")
                               << QStringLiteral("Grüß.wav");
        QTest::newRow("utf-8 outside the BMP")
            << QByteArray("\xf0\x9f\x90\x8b.wav") << QStringLiteral("\U0001F40B.wav");
        QTest::newRow("latin-1") << QByteArray("Gr\xfc\xdf.wav") << "Gr" + r + r + ".wav";
        QTest::newRow("lone continuation") << QByteArray("a\x80z") << "a" + r + "z";
        QTest::newRow("truncated sequence") << QByteArray("a\xe2\x82") << "a" + r + r;
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << r + r;
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xb2\x80") << r + r + r;
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << r + r + r + r;
        QTest::newRow("every high byte") << [] {
            QByteArray all;
            for (int b = 0x80; b <= 0xff; ++b) all.append(static_cast<char>(b));
            return all;
        }() << QString(128, QChar::ReplacementCharacter);
    }
    void namesKeepTheirBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString name = decodeFileName(std::string_view(bytes.constData(), bytes.size()));
        QCOMPARE(encodeFileName(name), bytes);
        QCOMPARE(displayFileName(name), shown);
    }

    void typedTextEncodesAsUtf8() {
        QCOMPARE(encodeFileName(QStringLiteral("/tmp/Klänge/")), QByteArray("/tmp/Kl\xc3\xa4nge/"));
        // A surrogate typed alone is no kept byte unless it lies in the kept range.
        QCOMPARE(encodeFileName(QString(QChar(0xD800))), QByteArray("\xef\xbf\xbd"));
    }

    // A file whose name is not UTF-8 is listed under a name that opens it again.
    void aListedNameOpensItsFile() {
        QTemporaryDir dir;
        const QByteArray raw = dir.path().toUtf8() + "/Walgesang \xe9t\xe9.wav";
        const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);

        const auto listing = listFolder(dir.path());
        QVERIFY(listing.has_value());
        QCOMPARE(listing->files.size(), std::size_t{1});
        const QString path = dir.path() + QLatin1Char('/') + listing->files.front();
        QCOMPARE(encodeFileName(path), raw);
        QVERIFY(::access(encodeFileName(path).constData(), R_OK) == 0);
    }
};

QTEST_GUILESS_MAIN(FileNamesTest)
#include "file_names_test.moc"
