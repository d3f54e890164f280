#pragma once

#include <QLineEdit>

class QIntValidator;

// An editable whole-number text box (`ansWait`, `portVal`). Only digits (and a leading
// minus when the minimum is negative) can be typed, and only numbers inside the range are
// accepted. valueChanged follows every change of the value: from setValue, or from an edit
// that leaves acceptable text with a new number (so typing "10" raises 1, then 10). Text
// that is not acceptable (an empty box, a lone "-") keeps the last value, and the box shows
// that value again when editing finishes (focus out or Enter).
class NumberBox : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberBox(QWidget* parent = nullptr);

    // The value is clamped into the new range (emitting valueChanged if it moves).
    void setRange(int min, int max);
    int minimum() const;
    int maximum() const;

    // Clamped to the range; the box shows the number as text.
    void setValue(int value);
    int value() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged(int value);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onTextEdited(const QString& text);
    void restoreText();

    QIntValidator* validator_;
    int value_ = 0;
};
