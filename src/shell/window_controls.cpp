/*
 * Builds the main window's controls at the design's fixed pixel positions and returns pointers to
 * them in a WindowControls record, with the window or one of its two panels as each widget's
 * parent. create runs four builders in turn (wave-file panel, port controls, category grid, live
 * panel), then adds the port value box and restacks the window's direct children. The helpers
 * differ in how they size: place takes the given geometry, label fits its text, checkBox widens to
 * its caption, and spinner fixes the width at 81.
 */
#include "shell/window_controls.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "platform/analysis/limits.h"
#include "platform/analysis/palette.h"
#include "platform/controls/led.h"
#include "platform/controls/led_spinner.h"
#include "platform/controls/multi_switch.h"
#include "platform/controls/number_box.h"
#include "platform/controls/panel.h"
#include "platform/controls/wheel.h"
#include "shell/caption_button.h"

namespace {

// The file chain's oscilloscope and spectrum start at the rate of most wave files; its
// spectrogram, as the live chain, at the default rate.
constexpr int kFileTraceRate = 44100;

// Arial at 8.25 points, for the four overflow captions beside the LEDs.
QFont labelFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    return font;
}

QFont smallFont() {
    QFont font(QStringLiteral("Small Fonts"));
    font.setPointSizeF(6.75);
    return font;
}

// The name is set only when one is given, so the grid can set a numbered name afterwards. The
// widget comes back as its own type, so calls chain into typed assignments.
template <typename W>
W* place(W* widget, const char* name, int x, int y, int w, int h) {
    if (name != nullptr) widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// Unlike place, it takes only the top-left corner and sizes the label to its text; the label is
// not kept in the record.
QLabel* label(QWidget* parent, const QString& text, int x, int y, const QFont& font) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// The width given is a minimum: a caption that runs wider in the current font widens the box,
// while a box without text, as in the category grid, keeps its given size.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                    int h, bool on) {
    auto* box = place(new QCheckBox(text, parent), name, x, y, w, h);
    box->setChecked(on);
    // A caption keeps its whole text where the font runs wider than the design's.
    if (!text.isEmpty()) box->resize(std::max(w, box->sizeHint().width()), h);
    return box;
}

LedSpinner* spinner(QWidget* parent, const char* name, int x, int y, int h, int minimum,
                    int maximum, int value) {
    auto* spin = place(new LedSpinner(parent), name, x, y, 81, h);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

// Categories fill each column from top to bottom, with col = k / kBoxesPerColumn and row = k %
// kBoxesPerColumn. For example, k = kBoxesPerColumn + 1 is column 1, row 1: its button sits at
// (816, 56) and its selection box at (864, 72). Every selection box starts checked.
void createCategoryGrid(QWidget& window, WindowControls& c) {
    for (int k = 0; k < board::kCategoryCount; ++k) {
        const int col = k / board::kBoxesPerColumn;
        const int row = k % board::kBoxesPerColumn;
        const auto i = static_cast<std::size_t>(k);
        c.categoryButtons[i] = place(new CaptionButton(QStringLiteral("Call Switch1"), &window),
                                     nullptr, 744 + 72 * col, 8 + 48 * row, 49, 41);
        // Every button starts with the same caption; the object names cmdS0, cmdS1 and so on are
        // numbered by k.
        c.categoryButtons[i]->setObjectName(QStringLiteral("cmdS%1").arg(k));
        c.selectionBoxes[i] =
            checkBox(&window, nullptr, QString(), 792 + 72 * col, 24 + 48 * row, 17, 17, true);
        c.selectionBoxes[i]->setObjectName(QStringLiteral("chkS%1").arg(k));
    }
    for (int j = 0; j < board::kClearButtonCount; ++j) {
        const auto i = static_cast<std::size_t>(j);
        // One CLR button per j, on the grid's 72-pixel column pitch, in a single row at y 440.
        c.clearButtons[i] = place(new QPushButton(QStringLiteral("CLR"), &window), nullptr,
                                  784 + 72 * j, 440, 33, 17);
        c.clearButtons[i]->setObjectName(QStringLiteral("clearChk%1").arg(j));
    }
}

void createPortControls(QWidget& window, WindowControls& c) {
    // At y 512 and below, these lie under the window's fixed height, which SoundBoardWindow keeps
    // below 480, so they are built but out of sight. Sound Board starts disabled.
    c.portCheckBox = checkBox(&window, "chkParPort", QStringLiteral("Check Parallel Port"), 992,
                              560, 57, 41, false);
    c.soundBoardButton = place(new QPushButton(QStringLiteral("Sound Board"), &window),
                               "cmdSoundBoard", 824, 512, 57, 41);
    c.soundBoardButton->setEnabled(false);
}

void createLivePanel(QWidget& window, WindowControls& c) {
    c.livePanel = place(new Panel(&window), "soundBoardPanel", 0, 8, 729, 441);
    QWidget* p = c.livePanel;

    c.liveDisplays = DisplayChain::create(
        *p, QPoint(8, 24),
        {QStringLiteral("Spectrogram"), QStringLiteral("Oscope"), QStringLiteral("Spectrum")},
        analysis::kDefaultSampleRate);

    const QColor red(255, 0, 0);
    const QColor maroon(128, 0, 0);
    c.pcmLed1 = place(new Led(p), "pcmLed1", 16, 8, 16, 8);
    c.gainLed1 = place(new Led(p), "gainLed1", 120, 8, 16, 8);
    c.pcmLed2 = place(new Led(p), "pcmLed2", 224, 8, 16, 8);
    c.gainLed2 = place(new Led(p), "gainLed2", 328, 8, 16, 8);
    // Only the PCM LEDs get red on maroon; the gain LEDs keep Led's own colours.
    c.pcmLed1->setColors(red, maroon);
    c.pcmLed2->setColors(red, maroon);
    const QFont arial = labelFont();
    label(p, QStringLiteral("PCM overflow"), 40, 5, arial);
    label(p, QStringLiteral("Gain overflow"), 144, 5, arial);
    label(p, QStringLiteral("PCM overflow"), 248, 5, arial);
    label(p, QStringLiteral("Gain overflow"), 352, 5, arial);
    c.framesReadOutBox =
        checkBox(p, "ckbFrames", QStringLiteral("00 frames/s"), 432, 4, 89, 17, true);

    const QFont font = window.font();
    label(p, QStringLiteral("FFTlen"), 636, 8, font);
    c.fftLenSpin = spinner(p, "fftLenSpin", 636, 24, 29, 8, 2048, 512);
    c.accelerateBox = checkBox(p, "ckbAccel", QStringLiteral("Accelerate"), 636, 56, 73, 17, false);
    c.embossedBox = checkBox(p, "ckbEmbossed", QStringLiteral("Embossed"), 636, 75, 81, 17, false);
    c.drawScaleBox =
        checkBox(p, "ckbDrawScale", QStringLiteral("DrawScale"), 636, 94, 81, 17, true);
    c.logAmplitudeBox =
        checkBox(p, "ckbLogAmp", QStringLiteral("LogAmplitude"), 636, 113, 85, 17, false);
    c.scrollBox =
        checkBox(p, "ckbScroll", QStringLiteral("Scroll Display"), 636, 132, 85, 17, true);
    label(p, QStringLiteral("Amp.Scale"), 636, 152, font);
    c.ampScaleSpin = spinner(p, "ampScaleSpin", 636, 168, 28, 0, 1000, 30);
    label(p, QStringLiteral("Sensitivy"), 636, 200, font);
    // Sensitivity runs from -90 to -20 and starts at its lowest value, -90.
    c.sensitivitySpin = spinner(p, "sensitivitySpin", 636, 216, 28, -90, -20, -90);
    label(p, QStringLiteral("Palette"), 636, 254, font);
    c.paletteSwitch = place(new MultiSwitch(p), "paletteSwitch", 636, 270, 20, 101);
    // One position per built-in palette, then the user palette.
    std::vector<QString> names;
    for (std::string_view name : analysis::kPaletteNames) {
        names.push_back(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    names.push_back(QString::fromLatin1(analysis::kUserPaletteName.data(),
                                        static_cast<qsizetype>(analysis::kUserPaletteName.size())));
    // There are nine positions in all. The tops table has nine rows and the static_assert ties it
    // to the built-in palettes plus one, so there are eight built-in palettes, and the build fails
    // if that count changes. Position 1 is the one selected at start.
    c.paletteSwitch->setPositionCount(static_cast<int>(names.size()));
    c.paletteSwitch->setPosition(1);
    const QFont small = smallFont();
    const std::array tops{270, 281, 292, 303, 315, 327, 338, 349, 361};
    static_assert(tops.size() == analysis::kPaletteNames.size() + 1);
    for (std::size_t i = 0; i < names.size(); ++i) label(p, names[i], 660, tops[i], small);
    c.liveStopButton =
        place(new QPushButton(QStringLiteral("Stop"), p), "btnStop", 636, 376, 81, 25);
    c.liveStartButton =
        place(new QPushButton(QStringLiteral("Start"), p), "btnStart", 636, 408, 81, 25);
    // Drawn as the default button. SoundBoardWindow's Enter handling also falls back to this
    // button when no command button has the focus.
    c.liveStartButton->setDefault(true);
}

void createWavFilePanel(QWidget& window, WindowControls& c, const QString& libraryRoot) {
    // The panel starts at y 456, so only its top rows fall inside the window's fixed height, which
    // stays below 480.
    c.filePanel = place(new QFrame(&window), "wavFilePanel", 0, 456, 977, 441);
    c.filePanel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    QWidget* p = c.filePanel;

    c.fileDisplays =
        DisplayChain::create(*p, QPoint(8, 16),
                             {QStringLiteral("SpectrogramWav"), QStringLiteral("OscopeWav"),
                              QStringLiteral("SpectrumWav")},
                             kFileTraceRate);

    c.selectFileButton =
        place(new QPushButton(QStringLiteral("Select File"), p), "cmdSelectFile", 632, 16, 65, 25);
    place(new QLabel(QStringLiteral("FileName"), p), nullptr, 632, 48, 57, 17);
    c.fileNameBox = place(new QLineEdit(p), "WAVfileName", 632, 64, 73, 19);
    c.playButton =
        place(new QPushButton(QStringLiteral("Play"), p), "cmdPlayFile", 632, 88, 65, 25);
    c.playButton->setEnabled(false);
    c.fileStopButton =
        place(new QPushButton(QStringLiteral("Stop"), p), "cmdStopFile", 632, 120, 65, 25);
    c.fileStopButton->setEnabled(false);
    c.loopBox = checkBox(p, "chkLoop", QStringLiteral("Loop File"), 640, 160, 57, 25, false);
    auto* waitLabel =
        place(new QLabel(QStringLiteral("Answer Wait Time"), p), nullptr, 632, 192, 89, 17);
    // As checkBox does, the label widens when its text runs wider than the design's 89 pixels.
    waitLabel->resize(std::max(89, waitLabel->sizeHint().width()), 17);
    c.answerWaitBox = place(new NumberBox(p), "ansWait", 648, 208, 25, 21);
    c.answerWaitBox->setRange(0, 10);
    c.answerWaitBox->setValue(5);
    place(new QLabel(QStringLiteral("sec"), p), nullptr, 680, 208, 17, 17);
    c.mysteryButton =
        place(new QPushButton(QStringLiteral("Mystery"), p), "cmdMystery", 648, 240, 57, 41);
    c.volumeWheel = place(new Wheel(p), "ctrlVolume", 648, 288, 60, 60);
    // Volume starts at 16384, half of the 0 to 32768 range.
    c.volumeWheel->setRange(0, 32768);
    c.volumeWheel->setValue(16384);
    place(new QLabel(QStringLiteral("Pelagon Folder"), p), nullptr, 632, 352, 89, 17);
    c.libraryRootBox = place(new QLineEdit(p), "pelagonFolder", 632, 368, 97, 19);
    c.libraryRootBox->setText(libraryRoot);
    // setText leaves the cursor at the end; moving it to 0 shows the start of a long path in the
    // 97-pixel box.
    c.libraryRootBox->setCursorPosition(0);
}

}  // namespace

// Builds in this order, then restacks. Each raise() puts a widget above its siblings, so the last
// one raised ends up in front, which is why the back-most group is raised first. Stacking applies
// only among siblings, so these raises order the window's direct children and not the controls
// inside the panels.
WindowControls WindowControls::create(QWidget& window, const QString& libraryRoot) {
    WindowControls c;
    createWavFilePanel(window, c, libraryRoot);
    createPortControls(window, c);
    createCategoryGrid(window, c);
    createLivePanel(window, c);
    // Placed at y 520, below the window's fixed height, like the port controls.
    c.portValueBox = place(new NumberBox(&window), "portVal", 992, 520, 33, 21);
    c.portValueBox->setValue(0);

    // Front to back: portVal, the live panel, CLR buttons, selection boxes, category
    // buttons, the port check box, "Sound Board", and the wave-file panel at the back.
    for (QWidget* w :
         std::initializer_list<QWidget*>{c.filePanel, c.soundBoardButton, c.portCheckBox})
        w->raise();
    for (QWidget* w : c.categoryButtons) w->raise();
    for (QWidget* w : c.selectionBoxes) w->raise();
    for (QWidget* w : c.clearButtons) w->raise();
    c.livePanel->raise();
    c.portValueBox->raise();
    return c;
}
