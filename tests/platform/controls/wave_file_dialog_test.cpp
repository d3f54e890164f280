/*
 * Tests WaveFileDialog, the FileChooser that wraps a QFileDialog, and shows that the FileChooser
 * interface can be swapped for a simple double. The dialog tests start a zero-delay timer before
 * calling run. Its lambda fires once the modal dialog's event loop is running, then accepts or
 * rejects the dialog as the user would.
 */
#include "platform/controls/wave_file_dialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A double of the interface, as the Select File handler's tests use it.
class FakeChooser : public FileChooser {
public:
    // run returns accept and fileName returns path; no dialog is involved.
    bool accept = false;
    QString path;
    bool run() override { return accept; }
    QString fileName() const override { return path; }
};

}  // namespace

class WaveFileDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Qt's own dialog, so the test can drive it (no platform dialog offscreen anyway).
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    void settings() {
        WaveFileDialog chooser;
        QFileDialog& d = chooser.dialog();
        QCOMPARE(d.windowTitle(), QStringLiteral("Open Wave File"));
        QCOMPARE(d.nameFilters(), QStringList{QStringLiteral("Wave-Files (*.wav *.WAV)")});
        QCOMPARE(d.fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(d.acceptMode(), QFileDialog::AcceptOpen);
        QVERIFY(d.isModal());
        QCOMPARE(chooser.fileName(), QString());
    }

    void acceptedRunGivesTheFullPath() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString wav = dir.filePath(QStringLiteral("whale.wav"));
        QFile f(wav);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        WaveFileDialog chooser;
        QFileDialog& d = chooser.dialog();
        d.setDirectory(dir.path());
        // Without the timer, run would block in the modal loop; with &d as context, the lambda
        // runs inside that loop.
        QTimer::singleShot(0, &d, [&] {
            QVERIFY(d.isVisible());
            QVERIFY(d.isModal());
            d.selectFile(wav);
            static_cast<QDialog&>(d).accept();  // QFileDialog::accept, as the Open button
        });
        QVERIFY(chooser.run());
        QCOMPARE(chooser.fileName(), wav);
        // The chosen file comes back as the full absolute path that was selected.
        QVERIFY(QDir::isAbsolutePath(chooser.fileName()));
    }

    void cancelledRunReturnsFalse() {
        WaveFileDialog chooser;
        QFileDialog& d = chooser.dialog();
        QTimer::singleShot(0, &d, [&] { d.reject(); });
        QVERIFY(!chooser.run());
        // After a rejected run the file name stays empty.
        QCOMPARE(chooser.fileName(), QString());
    }

    void outlivesItsParentWindow() {
        auto window = std::make_unique<QWidget>();
        WaveFileDialog chooser(window.get());
        QCOMPARE(chooser.dialog().parentWidget(), window.get());
        // Destroying the parent deletes the QFileDialog it owns, yet run is still called on the
        // chooser and must return false.
        window.reset();  // the window takes its dialog along; the chooser must not mind
        QVERIFY(!chooser.run());
    }

    void interfaceDouble() {
        FakeChooser fake;
        FileChooser& chooser = fake;
        QVERIFY(!chooser.run());
        fake.accept = true;
        fake.path = QStringLiteral("/tmp/a.wav");
        QVERIFY(chooser.run());
        QCOMPARE(chooser.fileName(), QStringLiteral("/tmp/a.wav"));
    }
};

QTEST_MAIN(WaveFileDialogTest)
#include "wave_file_dialog_test.moc"
