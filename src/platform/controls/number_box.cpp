#include "platform/controls/number_box.h"

#include <QIntValidator>
#include <QKeyEvent>

#include <algorithm>
#include <limits>

namespace {

// QIntValidator lets "57" stand as intermediate text in a box of 0 to 10, as if more
// typing could bring it back. It cannot: more digits only move a number further from
// zero. Such text is refused here, so the box never shows a number it does not hold.
class StrictIntValidator : public QIntValidator {
public:
    using QIntValidator::QIntValidator;

    State validate(QString& input, int& pos) const override {
        const State state = QIntValidator::validate(input, pos);
        if (state != Intermediate) return state;
        bool ok = false;
        const qlonglong v = locale().toLongLong(input, &ok);
        if (ok && ((v > 0 && v > top()) || (v < 0 && v < bottom()))) return Invalid;
        return Intermediate;
    }
};

}  // namespace

NumberBox::NumberBox(QWidget* parent)
    : QLineEdit(parent),
      validator_(new StrictIntValidator(0, std::numeric_limits<int>::max(), this)) {
    setValidator(validator_);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Small boxes (25 x 21) need every pixel for the digits.
    setTextMargins(0, 0, 0, 0);
    setText(QStringLiteral("0"));
    connect(this, &QLineEdit::textEdited, this, &NumberBox::onTextEdited);
    resize(sizeHint());
}

QSize NumberBox::sizeHint() const {
    return {33, 21};
}
QSize NumberBox::minimumSizeHint() const {
    return {16, 16};
}

void NumberBox::setRange(int min, int max) {
    validator_->setRange(min, std::max(min, max));
    setValue(value_);
    if (!hasAcceptableInput()) restoreText();
}

int NumberBox::minimum() const {
    return validator_->bottom();
}
int NumberBox::maximum() const {
    return validator_->top();
}

void NumberBox::setValue(int value) {
    value = std::clamp(value, minimum(), maximum());
    const QString text = QString::number(value);
    if (this->text() != text) setText(text);
    if (value == value_) return;
    value_ = value;
    emit valueChanged(value_);
}

int NumberBox::value() const {
    return value_;
}

void NumberBox::onTextEdited(const QString& text) {
    if (!hasAcceptableInput()) return;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < minimum() || v > maximum() || v == value_) return;
    value_ = v;
    emit valueChanged(value_);
}

void NumberBox::restoreText() {
    setText(QString::number(value_));
}

void NumberBox::focusOutEvent(QFocusEvent* event) {
    if (!hasAcceptableInput()) restoreText();
    QLineEdit::focusOutEvent(event);
}

void NumberBox::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !hasAcceptableInput())
        restoreText();
    QLineEdit::keyPressEvent(event);
}
