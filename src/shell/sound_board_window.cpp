#include "shell/sound_board_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "library/sound_library.h"
#include "live/display_settings.h"
#include "live/live_capture.h"
#include "mystery/mystery_answer.h"
#include "mystery/mystery_game.h"
#include "platform/audio/audio_devices.h"
#include "platform/audio/audio_engine.h"
#include "platform/controls/led.h"
#include "platform/controls/led_spinner.h"
#include "platform/controls/multi_switch.h"
#include "platform/controls/number_box.h"
#include "platform/controls/panel.h"
#include "platform/controls/wave_file_dialog.h"
#include "platform/controls/wheel.h"
#include "platform/displays/display_pump.h"
#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"
#include "playback/playback.h"
#include "shell/caption_button.h"
#include "triggers/category_buttons.h"
#include "triggers/port_poll.h"

#ifndef SOUNDBOARD_DEFAULT_LIBRARY
#define SOUNDBOARD_DEFAULT_LIBRARY "/"
#endif

namespace {

constexpr QRect kFileViewLivePanel{0, 480, 889, 441};
constexpr QRect kFileViewWavPanel{0, 0, 1035, 470};
constexpr QRect kLiveViewLivePanel{0, 0, 889, 441};
constexpr QRect kLiveViewWavPanel{0, 480, 900, 441};

// Title bar and frame of the smallest decoration we allow for: a platform that reports no
// frame must still keep the controls at 480 and below out of sight.
constexpr int kMinimumDecoration = 21;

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

template <typename W>
W* place(W* widget, int x, int y, int w, int h) {
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel* label(QWidget* parent, const QString& text, int x, int y, const QFont& font) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QCheckBox* checkBox(QWidget* parent, const QString& text, int x, int y, int w, int h, bool on) {
    auto* box = place(new QCheckBox(text, parent), x, y, w, h);
    box->setChecked(on);
    // A caption keeps its whole text where the font runs wider than the design's.
    if (!text.isEmpty()) box->resize(std::max(w, box->sizeHint().width()), h);
    return box;
}

LedSpinner* spinner(QWidget* parent, int x, int y, int h, int minimum, int maximum, int value) {
    auto* spin = place(new LedSpinner(parent), x, y, 81, h);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

}  // namespace

SoundBoardWindow::Components SoundBoardWindow::componentsOf(AudioEngine& engine, PortIo& port,
                                                          RandomSource& random) {
    return {.wavFile = engine.wavFile(),
            .volumeStage = engine.volumeStage(),
            .wavOut = engine.wavOut(),
            .WaveIn = engine.waveIn(),
            .Connector = engine.connector(),
            .fileConnector = engine.fileConnector(),
            .liveFeed = &engine.liveFeed(),
            .fileFeed = &engine.fileFeed(),
            .port = port,
            .random = random};
}

SoundBoardWindow::SoundBoardWindow(Components components, QWidget* parent)
    : QWidget(parent), components_(components) {
    setObjectName(QStringLiteral("SoundBoard"));
    setWindowTitle(QStringLiteral("wavFile.Wave.FileName"));
    // A fixed frame with only a close button; a tool window stays off the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The layout was drawn for an 8-point dialog font.
    QFont dialogFont = font();
    dialogFont.setPointSizeF(8);
    setFont(dialogFont);
    setFocusPolicy(Qt::StrongFocus);

    createWavFilePanel();
    createPortControls();
    createCategoryGrid();
    createLivePanel();
    portVal = place(new NumberBox(this), 992, 520, 33, 21);
    portVal->setValue(0);

    // Front to back: portVal, the live panel, CLR buttons, selection boxes, category
    // buttons, the port check box, "Sound Board", and the wave-file panel at the back.
    std::vector<QWidget*> backToFront{wavFilePanel, cmdSoundBoard, chkParPort};
    backToFront.insert(backToFront.end(), cmdS.begin(), cmdS.end());
    backToFront.insert(backToFront.end(), chkS.begin(), chkS.end());
    backToFront.insert(backToFront.end(), clearChk.begin(), clearChk.end());
    backToFront.push_back(soundBoardPanel);
    backToFront.push_back(portVal);
    for (QWidget* w : backToFront) w->raise();

    createTimers();
    createRooms();
    wireControls();
    startUp();
}

SoundBoardWindow::~SoundBoardWindow() = default;

void SoundBoardWindow::createCategoryGrid() {
    for (int k = 0; k < kCategories; ++k) {
        const int c = k / 9;
        const int r = k % 9;
        cmdS[k] = place(new CaptionButton(QStringLiteral("Call Switch1"), this), 744 + 72 * c,
                        8 + 48 * r, 49, 41);
        cmdS[k]->setObjectName(QStringLiteral("cmdS%1").arg(k));
        chkS[k] = checkBox(this, QString(), 792 + 72 * c, 24 + 48 * r, 17, 17, true);
        chkS[k]->setObjectName(QStringLiteral("chkS%1").arg(k));
    }
    for (int j = 0; j < 3; ++j) {
        clearChk[j] =
            place(new QPushButton(QStringLiteral("CLR"), this), 784 + 72 * j, 440, 33, 17);
        clearChk[j]->setObjectName(QStringLiteral("clearChk%1").arg(j));
    }
}

void SoundBoardWindow::createPortControls() {
    chkParPort = checkBox(this, QStringLiteral("Check Parallel Port"), 992, 560, 57, 41, false);
    cmdSoundBoard = place(new QPushButton(QStringLiteral("Sound Board"), this), 824, 512, 57, 41);
    cmdSoundBoard->setEnabled(false);
}

void SoundBoardWindow::createLivePanel() {
    soundBoardPanel = place(new Panel(this), 0, 8, 729, 441);
    soundBoardPanel->setObjectName(QStringLiteral("soundBoardPanel"));
    QWidget* p = soundBoardPanel;

    Spectrogram = place(new SpectrogramDisplay(p), 8, 24, 617, 241);
    Oscope = place(new OscilloscopeDisplay(p), 8, 272, 617, 101);
    Spectrum = place(new SpectrumDisplay(p), 8, 376, 617, 57);
    Oscope->setSampleRate(22050);
    Spectrum->setSampleRate(22050);

    const QColor red(255, 0, 0);
    const QColor maroon(128, 0, 0);
    pcmLed1 = place(new Led(p), 16, 8, 16, 8);
    gainLed1 = place(new Led(p), 120, 8, 16, 8);
    pcmLed2 = place(new Led(p), 224, 8, 16, 8);
    gainLed2 = place(new Led(p), 328, 8, 16, 8);
    pcmLed1->setColors(red, maroon);
    pcmLed2->setColors(red, maroon);
    const QFont arial = labelFont();
    label(p, QStringLiteral("PCM overflow"), 40, 5, arial);
    label(p, QStringLiteral("Gain overflow"), 144, 5, arial);
    label(p, QStringLiteral("PCM overflow"), 248, 5, arial);
    label(p, QStringLiteral("Gain overflow"), 352, 5, arial);
    ckbFrames = checkBox(p, QStringLiteral("00 frames/s"), 432, 4, 89, 17, true);

    label(p, QStringLiteral("FFTlen"), 636, 8, font());
    fftLenSpin = spinner(p, 636, 24, 29, 8, 2048, 512);
    ckbAccel = checkBox(p, QStringLiteral("Accelerate"), 636, 56, 73, 17, false);
    ckbEmbossed = checkBox(p, QStringLiteral("Embossed"), 636, 75, 81, 17, false);
    ckbDrawScale = checkBox(p, QStringLiteral("DrawScale"), 636, 94, 81, 17, true);
    ckbLogAmp = checkBox(p, QStringLiteral("LogAmplitude"), 636, 113, 85, 17, false);
    ckbScroll = checkBox(p, QStringLiteral("Scroll Display"), 636, 132, 85, 17, true);
    label(p, QStringLiteral("Amp.Scale"), 636, 152, font());
    ampScaleSpin = spinner(p, 636, 168, 28, 0, 1000, 30);
    label(p, QStringLiteral("Sensitivy"), 636, 200, font());
    sensitivitySpin = spinner(p, 636, 216, 28, -90, -20, -90);
    label(p, QStringLiteral("Palette"), 636, 254, font());
    paletteSwitch = place(new MultiSwitch(p), 636, 270, 20, 101);
    paletteSwitch->setPositionCount(9);
    paletteSwitch->setPosition(1);
    const QFont small = smallFont();
    const std::array names{"HSV",    "Theshold", "Black-White", "White-Black", "Bone",
                           "Cooper", "Cool",     "Hot",         "User"};
    const std::array tops{270, 281, 292, 303, 315, 327, 338, 349, 361};
    for (std::size_t i = 0; i < names.size(); ++i) {
        label(p, QString::fromLatin1(names[i]), 660, tops[i], small);
    }
    btnStop = place(new QPushButton(QStringLiteral("Stop"), p), 636, 376, 81, 25);
    btnStart = place(new QPushButton(QStringLiteral("Start"), p), 636, 408, 81, 25);
    btnStart->setDefault(true);
}

void SoundBoardWindow::createWavFilePanel() {
    wavFilePanel = place(new QFrame(this), 0, 456, 977, 441);
    wavFilePanel->setObjectName(QStringLiteral("wavFilePanel"));
    wavFilePanel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    QWidget* p = wavFilePanel;

    SpectrogramWav = place(new SpectrogramDisplay(p), 8, 16, 617, 241);
    OscopeWav = place(new OscilloscopeDisplay(p), 8, 264, 617, 101);
    SpectrumWav = place(new SpectrumDisplay(p), 8, 368, 617, 57);
    OscopeWav->setSampleRate(44100);
    SpectrumWav->setSampleRate(44100);

    cmdSelectFile = place(new QPushButton(QStringLiteral("Select File"), p), 632, 16, 65, 25);
    place(new QLabel(QStringLiteral("FileName"), p), 632, 48, 57, 17);
    WAVfileName = place(new QLineEdit(p), 632, 64, 73, 19);
    cmdPlayFile = place(new QPushButton(QStringLiteral("Play"), p), 632, 88, 65, 25);
    cmdPlayFile->setEnabled(false);
    cmdStopFile = place(new QPushButton(QStringLiteral("Stop"), p), 632, 120, 65, 25);
    cmdStopFile->setEnabled(false);
    chkLoop = checkBox(p, QStringLiteral("Loop File"), 640, 160, 57, 25, false);
    auto* waitLabel = place(new QLabel(QStringLiteral("Answer Wait Time"), p), 632, 192, 89, 17);
    waitLabel->resize(std::max(89, waitLabel->sizeHint().width()), 17);
    ansWait = place(new NumberBox(p), 648, 208, 25, 21);
    ansWait->setRange(0, 10);
    ansWait->setValue(5);
    place(new QLabel(QStringLiteral("sec"), p), 680, 208, 17, 17);
    cmdMystery = place(new QPushButton(QStringLiteral("Mystery"), p), 648, 240, 57, 41);
    ctrlVolume = place(new Wheel(p), 648, 288, 60, 60);
    ctrlVolume->setRange(0, 32768);
    ctrlVolume->setValue(16384);
    place(new QLabel(QStringLiteral("Pelagon Folder"), p), 632, 352, 89, 17);
    pelagonFolder = place(new QLineEdit(p), 632, 368, 97, 19);
    pelagonFolder->setText(QStringLiteral(SOUNDBOARD_DEFAULT_LIBRARY));
    pelagonFolder->setCursorPosition(0);
}

void SoundBoardWindow::createTimers() {
    Timer.setInterval(1000);
    portTimer.setInterval(100);
    MysteryTimer1.setInterval(2500);
    MysteryTimer2.setInterval(2500);
    MysteryTimer3.setInterval(3000);
    SoundBoard.setInterval(5000);
    Timer.start();
    portTimer.start();
}

void SoundBoardWindow::createRooms() {
    FileChooser* dialog = components_.OpenDialog;
    if (dialog == nullptr) {
        ownDialog_ = std::make_unique<WaveFileDialog>(this);
        dialog = ownDialog_.get();
    }
    library_ = std::make_unique<SoundLibrary>(*pelagonFolder, *WAVfileName, cmdS, chkS, flags,
                                              components_.random);
    playback_ = std::make_unique<Playback>(*cmdPlayFile, *cmdStopFile, *chkLoop, *ctrlVolume,
                                           *dialog, components_.wavFile, components_.volumeStage,
                                           components_.wavOut, flags, [this] { showFileView(); });
    auto start = [this] { playback_->startPlayback(); };
    auto stop = [this] { playback_->stopPlayback(); };
    categoryButtons_ = std::make_unique<CategoryButtons>(*library_, components_.wavFile,
                                                         *cmdStopFile, chkS, start, stop);
    mystery_ = std::make_unique<MysteryGame>(
        MysteryTimer1, MysteryTimer2, MysteryTimer3, *ansWait, *pelagonFolder, *cmdStopFile,
        *library_, components_.wavFile, components_.random, flags, start, stop);
    live_ = std::make_unique<LiveCapture>(
        LiveCapture::Leds{*pcmLed1, *gainLed1, *pcmLed2, *gainLed2}, *ckbFrames, SoundBoard,
        components_.WaveIn, components_.Connector, flags, [this] { showLiveView(); });
    portPoll_ = std::make_unique<PortPoll>(
        *chkParPort, *portVal, components_.port, flags, *library_, components_.wavFile, start,
        [this] { mystery_->startFromPort(); }, [this] { live_->timedStart(); });
    displaySettings_ = std::make_unique<DisplaySettings>(
        DisplaySettings::Controls{*fftLenSpin, *ampScaleSpin, *sensitivitySpin, *paletteSwitch,
                                  *ckbAccel, *ckbEmbossed, *ckbDrawScale, *ckbLogAmp, *ckbScroll},
        DisplaySettings::Displays{*Spectrogram, *Oscope, *Spectrum, *SpectrogramWav, *OscopeWav,
                                  *SpectrumWav});
    if (components_.liveFeed != nullptr) {
        livePump_ =
            std::make_unique<DisplayPump>(*components_.liveFeed, *Spectrogram, *Oscope, *Spectrum);
        livePump_->start();
    }
    if (components_.fileFeed != nullptr) {
        filePump_ = std::make_unique<DisplayPump>(*components_.fileFeed, *SpectrogramWav,
                                                  *OscopeWav, *SpectrumWav);
        filePump_->start();
    }
}

void SoundBoardWindow::wireControls() {
    for (int k = 0; k < kCategories; ++k) {
        connect(cmdS[k], &QPushButton::clicked, this,
                [this, k] { categoryButtons_->onCategoryClicked(k); });
    }
    for (int j = 0; j < 3; ++j) {
        connect(clearChk[j], &QPushButton::clicked, this,
                [this, j] { categoryButtons_->onClearClicked(j); });
    }
    connect(&portTimer, &QTimer::timeout, this, [this] { portPoll_->onTick(); });
    connect(pelagonFolder, &QLineEdit::textChanged, this,
            [this] { library_->LoadButtonCaptions(); });

    Playback& pb = *playback_;
    connect(cmdSelectFile, &QPushButton::clicked, this, [&pb] { pb.selectFile(); });
    connect(cmdPlayFile, &QPushButton::clicked, this, [&pb] { pb.startPlayback(); });
    connect(cmdStopFile, &QPushButton::clicked, this, [&pb] { pb.stopPlayback(); });
    connect(&components_.wavOut, &WaveOutput::playbackEnded, this, [&pb] { pb.onPlaybackEnded(); });
    connect(ctrlVolume, &Wheel::valueChanged, this, [&pb] { pb.onVolumeChanged(); });

    MysteryGame& game = *mystery_;
    connect(cmdMystery, &QPushButton::clicked, this, [&game] { game.startFromButton(); });
    connect(&MysteryTimer1, &QTimer::timeout, this, [&game] { game.onTimer1(); });
    connect(&MysteryTimer2, &QTimer::timeout, this, [&game] { game.onTimer2(); });
    connect(&MysteryTimer3, &QTimer::timeout, this, [&game] { game.onTimer3(); });
    connect(ansWait, &NumberBox::valueChanged, this, [&game] { game.onAnswerWaitChanged(); });

    LiveCapture& lc = *live_;
    connect(btnStart, &QPushButton::clicked, this, [&lc] { lc.start(); });
    connect(btnStop, &QPushButton::clicked, this, [&lc] { lc.stop(); });
    connect(&SoundBoard, &QTimer::timeout, this, [&lc] { lc.timedEnd(); });
    connect(Spectrogram, &SpectrogramDisplay::overflow, this, [&lc] { lc.onOverflow(); });
    connect(&components_.Connector, &FrameConnector::frame, this, [&lc] { lc.onFrame(); });
    connect(&Timer, &QTimer::timeout, this, [&lc] { lc.onFramesTick(); });

    DisplaySettings& ds = *displaySettings_;
    connect(fftLenSpin, &LedSpinner::downClicked, this, [&ds] { ds.fftDown(); });
    connect(fftLenSpin, &LedSpinner::upClicked, this, [&ds] { ds.fftUp(); });
    connect(ampScaleSpin, &LedSpinner::upClicked, this, [&ds] { ds.amplitudeUp(); });
    connect(ampScaleSpin, &LedSpinner::downClicked, this, [&ds] { ds.amplitudeDown(); });
    connect(sensitivitySpin, &LedSpinner::valueChanged, this, [&ds] { ds.sensitivityChanged(); });
    connect(paletteSwitch, &MultiSwitch::positionChanged, this, [&ds] { ds.paletteChanged(); });
    connect(ckbAccel, &QCheckBox::stateChanged, this, [&ds] { ds.accelerateClicked(); });
    connect(ckbEmbossed, &QCheckBox::stateChanged, this, [&ds] { ds.embossedClicked(); });
    connect(ckbDrawScale, &QCheckBox::stateChanged, this, [&ds] { ds.drawScaleClicked(); });
    connect(ckbLogAmp, &QCheckBox::stateChanged, this, [&ds] { ds.logAmplitudeClicked(); });
    connect(ckbScroll, &QCheckBox::stateChanged, this, [&ds] { ds.scrollClicked(); });
}

void SoundBoardWindow::startUp() {
    fitWorkingHeight();
    showFileView();
    flags.overflowLit = false;
    flags.busy = false;
    flags.liveTimed = false;
    flags.mysteryActive = false;
    flags.sampleRate = 22050;
    Spectrogram->setSampleRate(flags.sampleRate);
    displaySettings_->drawScaleClicked();
    displaySettings_->scrollClicked();
    library_->LoadButtonCaptions();
}

void SoundBoardWindow::showFileView() {
    soundBoardPanel->setGeometry(kFileViewLivePanel);
    wavFilePanel->setGeometry(kFileViewWavPanel);
}

void SoundBoardWindow::showLiveView() {
    soundBoardPanel->setGeometry(kLiveViewLivePanel);
    wavFilePanel->setGeometry(kLiveViewWavPanel);
}

void SoundBoardWindow::fitWorkingHeight() {
    // The outer height, frame included, is the working height; what the window system
    // reports of the frame is known only once the window is shown.
    const int reported = isVisible() ? frameGeometry().height() - height() : 0;
    const int decoration = std::max(reported, kMinimumDecoration);
    setFixedSize(kDesignWidth, kWorkingHeight - decoration);
}

void SoundBoardWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitWorkingHeight();
    // No command button holds the focus at first, so Enter starts a live capture.
    if (focusWidget() == nullptr) setFocus(Qt::OtherFocusReason);
}

void SoundBoardWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    fitWorkingHeight();
}

void SoundBoardWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the focused command button, or else the default button "Start".
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* target = focused != nullptr ? focused : btnStart;
        if (target->isEnabled()) target->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SoundBoardWindow::closeEvent(QCloseEvent* event) {
    Timer.stop();
    components_.WaveIn.close();
    mystery_->unloadAnswer();
    event->accept();
    emit closed();
}
