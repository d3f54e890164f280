#pragma once

#include <QColor>
#include <QWidget>

// A small indicator lamp (`pcmLed1`, `gainLed1`, ...): a rectangle that shows its light
// colour while lit and its background colour while dark. Designed at 16 x 8 pixels.
class Led : public QWidget {
    Q_OBJECT
public:
    // The component's default colours: a green light on dark green.
    static QColor defaultLight();
    static QColor defaultBackground();

    explicit Led(QWidget* parent = nullptr);

    void setLit(bool lit);
    bool isLit() const;

    void setColors(QColor light, QColor background);
    QColor lightColor() const;
    QColor backgroundColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool lit_ = false;
    QColor light_;
    QColor background_;
};
