#include "platform/controls/wave_file_dialog.h"

WaveFileDialog::WaveFileDialog(QWidget* parent)
    : dialog_(new QFileDialog(parent, QString::fromLatin1(title))) {
    dialog_->setNameFilter(QString::fromLatin1(nameFilter));
    dialog_->setFileMode(QFileDialog::ExistingFile);
    dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    dialog_->setModal(true);
}

WaveFileDialog::~WaveFileDialog() {
    // With a parent the dialog may already have gone with the window; QPointer knows.
    delete dialog_.data();
}

bool WaveFileDialog::run() {
    QFileDialog* dialog = dialog_.data();
    if (dialog == nullptr) return false;  // the window that owned it is gone
    const int result = dialog->exec();
    // The owning window may have been closed while the dialog ran.
    if (dialog_.isNull() || result != QDialog::Accepted) return false;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return false;
    fileName_ = files.first();
    return true;
}

QString WaveFileDialog::fileName() const {
    return fileName_;
}

QFileDialog& WaveFileDialog::dialog() {
    return *dialog_;
}
