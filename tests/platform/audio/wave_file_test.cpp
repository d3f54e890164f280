/*
 * Writes sample files in several encodings, channel counts and rates, then checks what
 * EngineWaveFile reports for them: name, rate, channels and frames. It also checks that the reader
 * it hands out starts at the set position. Files are filled with a per-channel sine ramp, so any
 * sample read back can be compared with the value written at that frame and channel. A load that
 * fails (unreadable content, a missing file or an empty name) clears the name but keeps the rate
 * of the last file that loaded. openForPlayback gives nothing when no file is loaded or no frames
 * remain after the position, and loading a file resets the position to zero.
 */
#include <sndfile.h>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <vector>

#include "platform/audio/audio_components.h"
#include "platform/audio/wave_reader.h"
#include "platform/files/folder_listing.h"
#include "support/wave_fixtures.h"

namespace {

// An amplitude of 0.8 keeps every value inside full scale, and the channel number shifts the phase
// so channels differ and a swapped channel would not match.
float ramp(int frame, int channel) {
    return 0.8f * std::sin(0.05f * static_cast<float>(frame) + static_cast<float>(channel));
}

std::vector<float> rampFrames(int channels, int frames) {
    // Interleaved layout: channel c of frame i sits at i * channels + c.
    std::vector<float> data(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[static_cast<std::size_t>(i * channels + c)] = ramp(i, c);
    return data;
}

// Writes `frames` frames where channel c of frame f holds ramp(f, c), in the given format.
bool writeRampAt(const QByteArray& nativePath, int format, int channels, int rate, int frames) {
    return writeWaveAt(nativePath, rampFrames(channels, frames), channels, rate, format);
}

// QFile::encodeName turns the path into the local file-name bytes expected by writeRampAt.
bool writeRamp(const QString& path, int format, int channels, int rate, int frames) {
    return writeRampAt(QFile::encodeName(path), format, channels, rate, frames);
}

}  // namespace

class WaveFileTest : public QObject {
    Q_OBJECT
private slots:
    void readsEveryFormat_data();
    void readsEveryFormat();
    void unreadableFiles_data();
    void unreadableFiles();
    void rateBeforeAnyFileAndAfterUnloading();
    void positionSetsWherePlaybackBegins();
    void truncatedDataPlaysWhatIsThere();
    void aNameInAnotherEncodingPlays();

private:
    // Holds the files the slots write, and is removed together with the test object.
    QTemporaryDir dir_;
};

void WaveFileTest::readsEveryFormat_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<float>("tolerance");
    const struct {
        const char* name;
        int format;
        float tolerance;
    } formats[] = {{"8-bit", SF_FORMAT_PCM_U8, 1.0f / 64}, {"16-bit", SF_FORMAT_PCM_16, 1e-4f},
                   {"24-bit", SF_FORMAT_PCM_24, 1e-6f},    {"32-bit", SF_FORMAT_PCM_32, 1e-6f},
                   {"float", SF_FORMAT_FLOAT, 1e-7f},      {"double", SF_FORMAT_DOUBLE, 1e-7f}};
    const int rates[] = {8000, 22050, 44100, 48000};
    // r runs across all 36 rows (six formats by six channel counts), so the four rates rotate
    // through both formats and channel counts instead of pairing one rate with one format.
    int r = 0;
    for (const auto& f : formats) {
        for (int channels = 1; channels <= 6; ++channels) {
            QTest::addRow("%s %dch", f.name, channels)
                << f.format << channels << rates[r++ % 4] << f.tolerance;
        }
    }
}

void WaveFileTest::readsEveryFormat() {
    QFETCH(int, format);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(float, tolerance);
    // Named by format code and channel count, so each row writes its own file.
    const QString path = dir_.filePath(QString("f%1_%2.wav").arg(format).arg(channels));
    constexpr int kFrames = 3000;
    QVERIFY(writeRamp(path, format, channels, rate, kFrames));

    EngineWaveFile file;
    file.setFileName(path);
    QCOMPARE(file.fileName(), path);
    QCOMPARE(file.sampleRate(), rate);
    QCOMPARE(file.channels(), channels);
    QCOMPARE(file.frames(), std::int64_t{kFrames});

    // Starting 1000 frames in leaves 2000 of the 3000, which is what one read of up to 4096 frames
    // must return.
    file.setPosition(1000);
    auto reader = file.openForPlayback();
    QVERIFY(reader);
    std::vector<float> got(static_cast<std::size_t>(4096 * channels));
    QCOMPARE(reader->read(got.data(), 4096), std::int64_t{kFrames - 1000});
    // Every 97th frame is compared with the ramp 1000 frames further on, the offset the position
    // introduced.
    for (int i = 0; i < kFrames - 1000; i += 97) {
        for (int c = 0; c < channels; ++c) {
            const float v = got[static_cast<std::size_t>(i * channels + c)];
            QVERIFY2(std::abs(v - ramp(i + 1000, c)) <= tolerance,
                     qPrintable(QString("frame %1 channel %2: %3").arg(i).arg(c).arg(v)));
        }
    }
    // At the end of the data a further read gives zero frames.
    QCOMPARE(reader->read(got.data(), 10), std::int64_t{0});
}

void WaveFileTest::unreadableFiles_data() {
    QTest::addColumn<QByteArray>("content");
    const QByteArray header = wavHeaderWithoutSamples();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("this is not a sound at all, just words in a file\n");
    QTest::newRow("header cut inside fmt") << header.left(30);
    QTest::newRow("riff only") << header.left(12);
    QTest::newRow("random bytes") << QByteArray(4000, '\x5a');
    QByteArray badFormat = header;
    // In the canonical WAVE header, offsets 20 and 21 hold the little-endian format code;
    // overwriting them leaves an otherwise well-formed header whose coding the loader must reject.
    badFormat[20] = '\x09';  // an unknown sample coding
    badFormat[21] = '\x7f';
    // 64 zero bytes follow, so the file has data after the header and fails only on its coding.
    QTest::newRow("unknown coding") << badFormat + QByteArray(64, '\0');
}

void WaveFileTest::unreadableFiles() {
    QFETCH(QByteArray, content);
    const QString good = dir_.filePath("good.wav");
    // A good file is loaded first, so the checks below can see that a failed load drops the old
    // name but keeps its rate.
    QVERIFY(writeRamp(good, SF_FORMAT_PCM_16, 1, 44100, 100));
    // The row's data tag goes into the name, so each row writes a separate bad file.
    const QString bad = dir_.filePath(QString("bad_%1.wav").arg(QTest::currentDataTag()));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();

    EngineWaveFile file;
    file.setFileName(good);
    QCOMPARE(file.fileName(), good);
    file.setFileName(bad);
    QVERIFY(file.fileName().isEmpty());
    QCOMPARE(file.sampleRate(), 44100);  // the last file loaded
    QVERIFY(!file.openForPlayback());
}

void WaveFileTest::rateBeforeAnyFileAndAfterUnloading() {
    EngineWaveFile file;
    // 22050 is what the rate reads before any file has loaded.
    QCOMPARE(file.sampleRate(), 22050);
    QVERIFY(file.fileName().isEmpty());
    QVERIFY(!file.openForPlayback());
    const QString path = dir_.filePath("rate8000.wav");
    QVERIFY(writeRamp(path, SF_FORMAT_PCM_16, 2, 8000, 50));
    file.setFileName(path);
    QCOMPARE(file.sampleRate(), 8000);
    // An empty name unloads: the name clears while the rate stays that of the last loaded file.
    file.setFileName(QString());
    QVERIFY(file.fileName().isEmpty());
    QCOMPARE(file.sampleRate(), 8000);
    file.setFileName(dir_.filePath("missing.wav"));
    QVERIFY(file.fileName().isEmpty());
    QCOMPARE(file.sampleRate(), 8000);
}

void WaveFileTest::positionSetsWherePlaybackBegins() {
    const QString path = dir_.filePath("position.wav");
    QVERIFY(writeRamp(path, SF_FORMAT_FLOAT, 1, 22050, 500));
    EngineWaveFile file;
    file.setFileName(path);
    file.setPosition(500);  // at the end: nothing left to play
    QVERIFY(!file.openForPlayback());
    file.setPosition(0);
    auto reader = file.openForPlayback();
    QVERIFY(reader);
    // A reader starts at the position in force when it was opened.
    QCOMPARE(reader->position(), std::int64_t{0});
    file.setPosition(499);
    // 499 of 500 frames leaves one frame, enough for openForPlayback to return a reader.
    QCOMPARE(file.openForPlayback()->position(), std::int64_t{499});
    file.setFileName(path);  // loading again starts at the beginning
    QCOMPARE(file.position(), std::int64_t{0});

    const QString silent = dir_.filePath("no_frames.wav");
    QVERIFY(writeRamp(silent, SF_FORMAT_PCM_16, 1, 22050, 0));
    file.setFileName(silent);
    QCOMPARE(file.fileName(), silent);  // a valid file, loaded, with nothing to play
    QVERIFY(!file.openForPlayback());
}

void WaveFileTest::truncatedDataPlaysWhatIsThere() {
    // A file whose data was cut short on disk: it loads, and plays the frames it really holds.
    const QString path = dir_.filePath("cut.wav");
    QVERIFY(writeRamp(path, SF_FORMAT_PCM_16, 1, 22050, 20000));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The size assumes a 44-byte header followed by 2 bytes per 16-bit mono frame, so 44 + 2000
    // bytes keep exactly 1000 of the 20000 frames the header still declares.
    QVERIFY(f.resize(44 + 2 * 1000));
    f.close();
    EngineWaveFile file;
    file.setFileName(path);
    QCOMPARE(file.fileName(), path);
    // The frame count follows the data really present, not the count in the header.
    QCOMPARE(file.frames(), std::int64_t{1000});
    auto reader = file.openForPlayback();
    QVERIFY(reader);
    std::vector<float> buf(30000);
    // Asking for 30000 frames yields only the 1000 on disk.
    QCOMPARE(reader->read(buf.data(), 30000), std::int64_t{1000});
}

// A curator's file named in Latin-1 (not UTF-8) is listed under a name that loads and plays it.
void WaveFileTest::aNameInAnotherEncodingPlays() {
    QTemporaryDir folder;
    // The name is built from raw bytes, so the byte after "Baleine " is not valid UTF-8, and the
    // listing must still produce a name that maps back to this file.
    const QByteArray native = QFile::encodeName(folder.path()) + "/Baleine \xe0 bosse.wav";
    QVERIFY(writeRampAt(native, SF_FORMAT_PCM_16, 1, 22050, 300));
    const auto listing = listFolder(folder.path());
    QVERIFY(listing.has_value());
    QCOMPARE(listing->files.size(), std::size_t{1});
    // The listed name joined to the folder must load the very file that was written.
    const QString path = folder.path() + QLatin1Char('/') + listing->files.front();
    EngineWaveFile file;
    file.setFileName(path);
    QCOMPARE(file.fileName(), path);
    QCOMPARE(file.frames(), std::int64_t{300});
    QVERIFY(file.openForPlayback());
}

QTEST_GUILESS_MAIN(WaveFileTest)
#include "wave_file_test.moc"
