#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// The small second window of the mystery game: it asks, warns and then reveals the category
// and the file name of the sound that was played.
class MysteryAnswer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientLeft = 337;
    static constexpr int kClientTop = 23;
    static constexpr int kClientWidth = 312;
    static constexpr int kClientHeight = 120;

    explicit MysteryAnswer(QWidget* parent = nullptr);

    void setMainText(const QString& text);
    // The two labels and the two boxes of the reveal.
    void setNamesShown(bool shown);
    void setNames(const QString& category, const QString& fileName);

private:
    QLabel* mainText_;
    QLabel* categoryCaption_;  // catName
    QLineEdit* categoryBox_;   // folderNm
    QLabel* soundCaption_;     // specificName
    QLineEdit* fileNameBox_;   // fileNm
};
