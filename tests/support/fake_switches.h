#pragma once

#include <QString>
#include <utility>

#include "platform/input/switch_source.h"

// A push-button source set by the test: the switch it holds, and why it holds nothing.
class FakeSwitchSource : public SwitchSource {
public:
    explicit FakeSwitchSource(QString name) : name_(std::move(name)) {}

    int lowestHeld() const override { return held; }
    QString name() const override { return name_; }
    QString problem() const override { return why; }

    int held = 0;
    QString why;

private:
    QString name_;
};
