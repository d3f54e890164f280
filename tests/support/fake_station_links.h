#pragma once

#include <QString>
#include <QStringList>

#include "board/station_links.h"

// A route whose line the test sets; setText() raises routeChanged as the engine does.
class FakeSoundRoute : public SoundRoute {
public:
    explicit FakeSoundRoute(QString text = {}) : text_(std::move(text)) {}
    QString routeText() const override { return text_; }
    void setText(const QString& text) {
        text_ = text;
        emit routeChanged(text_);
    }

private:
    QString text_;
};

// Library changes the test raises with changed(); keeps every root it was asked to watch.
class FakeLibraryChanges : public LibraryChanges {
public:
    void watch(const QString& root) override { roots << root; }
    QStringList roots;
};
