#pragma once

#include <cstdint>

// Numbers each playback so that an end notification can be matched to the playback it belongs
// to. An end is delivered once, and only for the latest start: the end of a superseded playback
// (a stop followed at once by a new start) is dropped. Used on the UI thread only.
class PlaybackGenerations {
public:
    // A new playback starts; returns its number.
    std::uint64_t begin() {
        live_ = true;
        return ++current_;
    }
    std::uint64_t current() const { return current_; }
    // True while the latest playback has not delivered its end.
    bool isLive() const { return live_; }
    // Whether the end of playback `generation` is to be delivered now; true at most once.
    bool acceptEnd(std::uint64_t generation) {
        if (generation != current_ || !live_) return false;
        live_ = false;
        return true;
    }

private:
    std::uint64_t current_ = 0;
    bool live_ = false;
};
