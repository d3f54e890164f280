#pragma once

#include <QString>
#include <utility>

#include "platform/input/switch_source.h"

// A push-button source set by the test: the switch it holds, whether it could be read, and
// why it holds nothing. Counts the polls it is given.
class FakeSwitchSource : public SwitchSource {
public:
    explicit FakeSwitchSource(QString name) : name_(std::move(name)) {}

    void poll() override { ++polls; }
    bool hasValue() const override { return readable; }
    int lowestHeld() const override { return held; }
    QString name() const override { return name_; }
    QString problem() const override { return why; }

    int held = 0;
    bool readable = true;
    QString why;
    int polls = 0;

private:
    QString name_;
};
