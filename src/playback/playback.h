#pragma once

#include <functional>

class FileChooser;
class QCheckBox;
class QPushButton;
class VolumeStage;
class WaveFile;
class WaveOutput;
class Wheel;
struct StateFlags;

// The file panel's own controls: Select File, Play, Stop, "Loop File" and the volume wheel.
// Start and stop playback are also what the category buttons, the port and the mystery game
// run after they have loaded a file.
class Playback {
public:
    Playback(QPushButton& cmdPlayFile, QPushButton& cmdStopFile, QCheckBox& chkLoop,
             Wheel& ctrlVolume, FileChooser& OpenDialog, WaveFile& wavFile,
             VolumeStage& volumeStage, WaveOutput& wavOut, StateFlags& flags,
             std::function<void()> showFileView);

    void selectFile();
    void startPlayback();
    void stopPlayback();
    void onPlaybackEnded();
    void onVolumeChanged();

private:
    QPushButton& cmdPlayFile_;
    QPushButton& cmdStopFile_;
    QCheckBox& chkLoop_;
    Wheel& ctrlVolume_;
    FileChooser& OpenDialog_;
    WaveFile& wavFile_;
    VolumeStage& volumeStage_;
    WaveOutput& wavOut_;
    StateFlags& flags_;
    std::function<void()> showFileView_;
};
