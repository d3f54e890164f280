#include "shell/window_view.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include "platform/controls/file_chooser.h"
#include "platform/controls/led.h"
#include "platform/controls/led_spinner.h"
#include "platform/controls/number_box.h"
#include "platform/controls/panel.h"
#include "platform/displays/oscilloscope_display.h"
#include "platform/displays/spectrogram_display.h"
#include "platform/displays/spectrum_display.h"
#include "platform/files/file_names.h"

WindowView::WindowView(const WindowControls& controls, FileChooser& chooser)
    : c_(controls), chooser_(chooser) {}

WindowView::~WindowView() {
    unloadAnswer();
}

void WindowView::setCategoryCaption(int k, const QString& caption) {
    c_.categoryButtons[static_cast<std::size_t>(k)]->setText(displayFileName(caption));
}

void WindowView::setSelectionBoxChecked(int k, bool checked) {
    c_.selectionBoxes[static_cast<std::size_t>(k)]->setChecked(checked);
}

void WindowView::setFileName(const QString& name) {
    c_.fileNameBox->setText(displayFileName(name));
    // The box is narrower than most names: show a name's start, as a box does once set.
    c_.fileNameBox->setCursorPosition(0);
}

void WindowView::setPlayEnabled(bool enabled) {
    c_.playButton->setEnabled(enabled);
}

void WindowView::setStopEnabled(bool enabled) {
    c_.fileStopButton->setEnabled(enabled);
}

std::optional<QString> WindowView::chooseWaveFile() {
    if (!chooser_.run()) return std::nullopt;
    return chooser_.fileName();
}

void WindowView::showFileView() {
    c_.livePanel->setGeometry(kFileViewLivePanel);
    c_.filePanel->setGeometry(kFileViewWavPanel);
}

void WindowView::showLiveView() {
    c_.livePanel->setGeometry(kLiveViewLivePanel);
    c_.filePanel->setGeometry(kLiveViewWavPanel);
}

void WindowView::setPortValue(int value) {
    c_.portValueBox->setValue(value);
}

void WindowView::setPortProblem(const QString& why) {
    c_.portValueBox->setToolTip(why);
}

void WindowView::setTriggerSources(const QString& summary) {
    c_.portCheckBox->setToolTip(summary);
}

void WindowView::setLedLit(Led led, bool lit) {
    switch (led) {
        case Led::Pcm1:
            c_.pcmLed1->setLit(lit);
            break;
        case Led::Gain1:
            c_.gainLed1->setLit(lit);
            break;
        case Led::Pcm2:
            c_.pcmLed2->setLit(lit);
            break;
        case Led::Gain2:
            c_.gainLed2->setLit(lit);
            break;
    }
}

void WindowView::setFramesCaption(const QString& caption) {
    c_.framesReadOutBox->setText(caption);
}

MysteryAnswer& WindowView::answer() {
    if (!answer_) answer_ = new MysteryAnswer();
    return *answer_;
}

void WindowView::setAnswerText(const QString& text) {
    answer().setMainText(text);
}

void WindowView::setAnswerNamesShown(bool shown) {
    answer().setNamesShown(shown);
}

void WindowView::setAnswerNames(const QString& category, const QString& fileName) {
    // Captions and names come from file names: bytes no encoding explains show as U+FFFD.
    answer().setNames(displayFileName(category), displayFileName(fileName));
}

void WindowView::showAnswer() {
    answer().show();
    answer().raise();
}

void WindowView::hideAnswer() {
    if (answer_) answer_->hide();
}

void WindowView::unloadAnswer() {
    delete answer_.data();
    answer_ = nullptr;
}

QWidget* WindowView::widget(Display display) const {
    switch (display) {
        case Display::Spectrogram:
            return c_.Spectrogram;
        case Display::Oscope:
            return c_.Oscope;
        case Display::Spectrum:
            return c_.Spectrum;
        case Display::SpectrogramWav:
            return c_.SpectrogramWav;
        case Display::OscopeWav:
            return c_.OscopeWav;
        case Display::SpectrumWav:
            return c_.SpectrumWav;
    }
    return nullptr;
}

void WindowView::setSampleRate(Display display, int rate) {
    QWidget* w = widget(display);
    if (auto* s = qobject_cast<SpectrogramDisplay*>(w)) s->setSampleRate(rate);
    if (auto* o = qobject_cast<OscilloscopeDisplay*>(w)) o->setSampleRate(rate);
    if (auto* s = qobject_cast<SpectrumDisplay*>(w)) s->setSampleRate(rate);
}

void WindowView::setFftLength(Display display, int length) {
    QWidget* w = widget(display);
    if (auto* s = qobject_cast<SpectrogramDisplay*>(w)) s->setFftLength(length);
    if (auto* o = qobject_cast<OscilloscopeDisplay*>(w)) o->setFftLength(length);
    if (auto* s = qobject_cast<SpectrumDisplay*>(w)) s->setFftLength(length);
}

void WindowView::setAmplitudeScale(Display display, int scale) {
    if (auto* s = qobject_cast<SpectrogramDisplay*>(widget(display))) s->setAmplitudeScale(scale);
}

void WindowView::setSensitivity(Display display, int dB) {
    if (auto* s = qobject_cast<SpectrogramDisplay*>(widget(display))) s->setSensitivity(dB);
}

void WindowView::setPaletteIndex(Display display, int index) {
    if (auto* s = qobject_cast<SpectrogramDisplay*>(widget(display))) s->setPaletteIndex(index);
}

void WindowView::setUserPalette(Display display, std::span<const std::uint8_t> block) {
    if (auto* s = qobject_cast<SpectrogramDisplay*>(widget(display))) s->setUserPalette(block);
}

void WindowView::setOption(Display display, Option option, bool on) {
    QWidget* w = widget(display);
    if (auto* s = qobject_cast<SpectrogramDisplay*>(w)) {
        switch (option) {
            case Option::Accelerate:
                s->setAccelerate(on);
                break;
            case Option::Embossed:
                s->setEmbossed(on);
                break;
            case Option::DrawScale:
                s->setDrawScale(on);
                break;
            case Option::LogAmplitude:
                s->setLogAmplitude(on);
                break;
            case Option::Scroll:
                s->setScroll(on);
                break;
        }
    } else if (auto* o = qobject_cast<OscilloscopeDisplay*>(w)) {
        // The scope has no embossing and no amplitude scale.
        if (option == Option::Accelerate) o->setAccelerate(on);
        if (option == Option::DrawScale) o->setDrawScale(on);
        if (option == Option::Scroll) o->setScroll(on);
    }
}

void WindowView::setSpectrumMode(Display display, SpectrumMode mode) {
    if (auto* s = qobject_cast<SpectrumDisplay*>(widget(display)))
        s->setMode(static_cast<int>(mode));
}

void WindowView::setScopeMode(Display display, ScopeMode mode) {
    if (auto* o = qobject_cast<OscilloscopeDisplay*>(widget(display)))
        o->setMode(static_cast<int>(mode));
}

void WindowView::showFftLength(int length) {
    c_.fftLenSpin->setValue(length);
}

void WindowView::showAmplitudeScale(int scale) {
    c_.ampScaleSpin->setValue(scale);
}
