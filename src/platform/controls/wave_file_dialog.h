#pragma once

#include "platform/controls/file_chooser.h"

#include <QFileDialog>
#include <QPointer>

// The wave-file open dialog (`OpenDialog`): a modal QFileDialog titled "Open Wave File"
// that lists wave files only and accepts one existing file.
class WaveFileDialog : public FileChooser {
public:
    static constexpr const char* title = "Open Wave File";
    static constexpr const char* nameFilter = "Wave-Files (*.wav *.WAV)";

    explicit WaveFileDialog(QWidget* parent = nullptr);
    ~WaveFileDialog() override;

    WaveFileDialog(const WaveFileDialog&) = delete;
    WaveFileDialog& operator=(const WaveFileDialog&) = delete;

    bool run() override;
    // The accepted file's full path; empty before the first accepted run. A cancelled
    // run leaves the last accepted name.
    QString fileName() const override;

    // The dialog itself, for the window's placement and for tests.
    QFileDialog& dialog();

private:
    QPointer<QFileDialog> dialog_;  // ours; parented to the window when one is given
    QString fileName_;
};
