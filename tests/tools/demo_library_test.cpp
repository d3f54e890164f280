/*
 * Runs the program that MAKE_DEMO_LIBRARY names once, in initTestCase, to fill a temporary library
 * folder, and then checks what it wrote. Each switch folder must hold its expected label and one
 * sound that the board can draw, 1 to 4 seconds long at 8 to 48 kHz. Nothing else may sit at the
 * root, and later runs must write identical bytes. synthesise returns an empty string on success,
 * or else the text of the failure, which each check hands to QVERIFY2. The other tests rely on
 * root_ having been filled first.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "board/sound_library.h"
#include "platform/audio/wave_reader.h"
#include "platform/random/uniform_random.h"

namespace {

// Runs the generator into `folder`; its console output on failure.
QString synthesise(const QString& folder) {
    QProcess generator;
    // Merged channels let readAll return stdout and stderr together as a single failure text.
    generator.setProcessChannelMode(QProcess::MergedChannels);
    generator.start(QStringLiteral(MAKE_DEMO_LIBRARY), {folder});
    // The run gets up to 60 seconds. If it times out or never starts, the message is the program's
    // path and Qt's error string, since there may be no output.
    if (!generator.waitForFinished(60000))
        return QStringLiteral("%1: %2").arg(QStringLiteral(MAKE_DEMO_LIBRARY),
                                            generator.errorString());
    // A crash counts as failure just as a nonzero exit code does, and the program's own output
    // explains it.
    if (generator.exitStatus() != QProcess::NormalExit || generator.exitCode() != 0)
        return QString::fromLocal8Bit(generator.readAll());
    return {};
}

// Every file below `root` by its relative path, with a digest of its bytes.
QMap<QString, QByteArray> digests(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened is left out of the map, so a comparison still reports it as
        // a difference.
        if (!file.open(QIODevice::ReadOnly)) continue;
        // Keys are relative to the root, so two trees in different folders compare equal when
        // their contents match.
        files.insert(QDir(root).relativeFilePath(path),
                     QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

}  // namespace

class DemoLibraryTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString root_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The root ends with a separator. In this form it goes both to the generator and to
        // SoundLibrary::categoryFolder.
        root_ = dir_.filePath(QStringLiteral("library")) + QLatin1Char('/');
        const QString problem = synthesise(root_);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // One category per switch of the board, all four columns of buttons: the label the button
    // shows and a sound the board can draw and play, of the lengths the displays are made for.
    void everySwitchHasItsLabelAndASound_data() {
        QTest::addColumn<int>("switchNumber");
        QTest::addColumn<QString>("label");
        const char* labels[] = {
            "Humpback Whale", "Blue Whale",       "Dolphin Clicks", "Dolphin Whistles",
            "Shrimp Snaps",   "Ship Noise",       "Orca Calls",     "Sperm Whale",
            "Beluga Chirps",  "Bearded Seal",     "Sonar Ping",     "Rain on Surface",
            "Fish Chorus",    "Minke Whale",      "Ice Cracking",   "Earthquake Rumble",
            "Fin Whale",      "Right Whale",      "Weddell Seal",   "Walrus",
            "Sea Lion Barks", "Harbour Porpoise", "Toadfish",       "Sea Urchins",
            "Surf",           "Bubbles",          "Black Smoker",   "Propeller",
            "Echo Sounder",   "Airgun Survey"};
        int n = 0;
        for (const char* label : labels) {
            ++n;
            QTest::addRow("Switch_%d", n) << n << QString::fromUtf8(label);
        }
        // The table needs exactly one label per category; an extra or a missing label fails here.
        QCOMPARE(n, board::kCategoryCount);
    }
    void everySwitchHasItsLabelAndASound() {
        QFETCH(int, switchNumber);
        QFETCH(QString, label);
        const QString folder = SoundLibrary::categoryFolder(root_, switchNumber);
        QCOMPARE(SoundLibrary::readCategoryLabel(folder), label);

        UniformRandom random;
        SoundLibrary library(random);
        // The draw picks only one sound at random, so a single run checks one file per folder.
        const SoundDraw draw = library.pickRandomSound(folder);
        QCOMPARE(draw.label, std::optional<QString>(label));
        QVERIFY2(!draw.path.isEmpty(), qPrintable(folder));
        const auto reader = WaveReader::open(draw.path);
        QVERIFY2(reader != nullptr, qPrintable(draw.path));
        QVERIFY(reader->sampleRate() >= 8000 && reader->sampleRate() <= 48000);
        // For example, 44100 frames at 22050 Hz gives 2.0 seconds, which is inside the allowed
        // range.
        const double seconds = static_cast<double>(reader->frames()) / reader->sampleRate();
        QVERIFY2(seconds >= 1.0 && seconds <= 4.0, qPrintable(QString::number(seconds)));
    }

    // Nothing lies beside the thirty category folders.
    void onlyTheCategoryFolders() {
        QStringList expected;
        for (int n = 1; n <= board::kCategoryCount; ++n)
            expected << QStringLiteral("Switch_%1").arg(n);
        // AllEntries also lists stray files and subfolders. Both lists are sorted so that listing
        // order cannot cause a mismatch.
        QStringList found = QDir(root_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        expected.sort();
        found.sort();
        QCOMPARE(found, expected);
    }

    // A second run writes the same bytes, also over a library left by an earlier run.
    void sameBytesEveryRun() {
        const QString again = dir_.filePath(QStringLiteral("again")) + QLatin1Char('/');
        QString problem = synthesise(again);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(digests(again), digests(root_));
        // Running into the existing "again" tree shows that files left by an earlier run do not
        // change the output.
        problem = synthesise(again);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(digests(again), digests(root_));
    }
};

QTEST_GUILESS_MAIN(DemoLibraryTest)
#include "demo_library_test.moc"
