#include "shell/mystery_answer.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

MysteryAnswer::MysteryAnswer(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      mainText(new QLabel(this)),
      catName(new QLabel(this)),
      folderNm(new QLineEdit(this)),
      specificName(new QLabel(this)),
      fileNm(new QLineEdit(this)) {
    setObjectName(QStringLiteral("MysteryAnswer"));
    mainText->setObjectName(QStringLiteral("mainText"));
    catName->setObjectName(QStringLiteral("catName"));
    folderNm->setObjectName(QStringLiteral("folderNm"));
    specificName->setObjectName(QStringLiteral("specificName"));
    fileNm->setObjectName(QStringLiteral("fileNm"));
    // An empty title would show the program's name instead; a blank shows nothing.
    setWindowTitle(QStringLiteral(" "));
    // Closing the answer only hides it; the game's timers carry on and show it again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // It must never keep the program alive once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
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
    mainText->setFont(big);
    mainText->setWordWrap(true);
    mainText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mainText->setGeometry(24, 8, 273, 73);
    mainText->setText(QStringLiteral("Here is the answer to the 'Mystery\" button you pushed."));

    catName->setGeometry(56, 64, 105, 17);
    catName->setText(QStringLiteral("The catagory was: "));
    folderNm->setGeometry(152, 64, 97, 19);
    specificName->setGeometry(32, 88, 121, 17);
    specificName->setText(QStringLiteral("The specific sound was:"));
    fileNm->setGeometry(152, 88, 97, 19);

    // The boxes lie over the ends of their labels, as in the window's design.
    folderNm->raise();
    fileNm->raise();
}

void MysteryAnswer::setMainText(const QString& text) {
    mainText->setText(text);
}

void MysteryAnswer::setNamesShown(bool shown) {
    catName->setVisible(shown);
    specificName->setVisible(shown);
    folderNm->setVisible(shown);
    fileNm->setVisible(shown);
}

void MysteryAnswer::setNames(const QString& category, const QString& fileName) {
    folderNm->setText(category);
    fileNm->setText(fileName);
}
