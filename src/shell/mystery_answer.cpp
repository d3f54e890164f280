#include "shell/mystery_answer.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

MysteryAnswer::MysteryAnswer(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowDoesNotAcceptFocus),
      mainText_(new QLabel(this)),
      categoryCaption_(new QLabel(this)),
      categoryBox_(new QLineEdit(this)),
      soundCaption_(new QLabel(this)),
      fileNameBox_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("MysteryAnswer"));
    mainText_->setObjectName(QStringLiteral("mainText"));
    categoryCaption_->setObjectName(QStringLiteral("catName"));
    categoryBox_->setObjectName(QStringLiteral("folderNm"));
    soundCaption_->setObjectName(QStringLiteral("specificName"));
    fileNameBox_->setObjectName(QStringLiteral("fileNm"));
    // An empty title would show the program's name instead; a blank shows nothing.
    setWindowTitle(QStringLiteral(" "));
    // Closing the answer only hides it; the game's timers carry on and show it again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // It must never keep the program alive once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Shown beside the board, not over its keys: the main window keeps the focus where the
    // window manager allows, so keys held as push buttons go on reaching the board.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setGeometry(kClientLeft, kClientTop, kClientWidth, kClientHeight);
    setFixedSize(kClientWidth, kClientHeight);

    // The design font, then faces of the same widths where it is not installed: the labels end
    // under the text boxes, so a wider face would hide their last words.
    const QStringList families{QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"),
                               QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                               QStringLiteral("Helvetica")};
    QFont small = font();
    small.setFamilies(families);
    small.setPointSize(8);
    setFont(small);

    QFont big = small;
    big.setPointSizeF(13.5);
    big.setBold(true);
    mainText_->setFont(big);
    mainText_->setWordWrap(true);
    mainText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mainText_->setGeometry(24, 8, 273, 73);
    mainText_->setText(QStringLiteral("Here is the answer to the 'Mystery\" button you pushed."));

    categoryCaption_->setGeometry(56, 64, 105, 17);
    categoryCaption_->setText(QStringLiteral("The catagory was: "));
    categoryBox_->setGeometry(152, 64, 97, 19);
    soundCaption_->setGeometry(32, 88, 121, 17);
    soundCaption_->setText(QStringLiteral("The specific sound was:"));
    fileNameBox_->setGeometry(152, 88, 97, 19);

    // The boxes lie over the ends of their labels, as in the window's design.
    categoryBox_->raise();
    fileNameBox_->raise();
}

void MysteryAnswer::setMainText(const QString& text) {
    mainText_->setText(text);
}

void MysteryAnswer::setNamesShown(bool shown) {
    categoryCaption_->setVisible(shown);
    soundCaption_->setVisible(shown);
    categoryBox_->setVisible(shown);
    fileNameBox_->setVisible(shown);
}

void MysteryAnswer::setNames(const QString& category, const QString& fileName) {
    categoryBox_->setText(category);
    fileNameBox_->setText(fileName);
}
