#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "platform/random/random_source.h"
#include "support/call_log.h"

// Returns queued values in order and starts over when they run out, so a loop that keeps
// drawing cannot hang a test. With nothing queued every draw is 0. Given a log, each draw and
// reseed is written to it as "random.next" and "random.reseedFromClock".
class ScriptedRandom : public RandomSource {
public:
    ScriptedRandom() = default;
    explicit ScriptedRandom(CallLog* log) : log_(log) {}
    ScriptedRandom(std::initializer_list<double> values) : values_(values) {}

    // Replaces the queue and starts reading it from the front.
    void setValues(std::vector<double> values) {
        values_ = std::move(values);
        position_ = 0;
    }
    void append(double value) { values_.push_back(value); }

    double next() override {
        if (log_) log_->add(QStringLiteral("random.next"));
        ++draws_;
        if (values_.empty()) return 0.0;
        const double value = values_[position_ % values_.size()];
        ++position_;
        return value;
    }
    void reseedFromClock() override {
        if (log_) log_->add(QStringLiteral("random.reseedFromClock"));
        ++reseeds_;
    }

    int draws() const { return draws_; }
    int reseeds() const { return reseeds_; }

private:
    CallLog* log_ = nullptr;
    std::vector<double> values_;
    std::size_t position_ = 0;
    int draws_ = 0;
    int reseeds_ = 0;
};
