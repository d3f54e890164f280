#pragma once

#include <QObject>
#include <QTimer>
#include <vector>

#include "platform/displays/display_chain.h"

class SampleFeed;

// Drains sample feeds on the UI thread about sixty times a second and hands what arrived to
// each feed's chain of displays. One timer serves every chain, so the chains are drawn in the
// same turn of the event loop. The buffer is allocated once, so a tick never allocates.
class DisplayPump : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 16;
    // Samples taken from a feed per pull; a tick pulls each feed at most kMaxPulls times so
    // that a feed that never runs dry cannot hold the UI thread.
    static constexpr int kBufferSamples = 16384;
    static constexpr int kMaxPulls = 8;

    explicit DisplayPump(QObject* parent = nullptr);

    // The feed and the displays outlive the pump. Chains are served in the order added.
    void add(SampleFeed& feed, const DisplayChain& chain);
    bool isEmpty() const { return routes_.empty(); }

    void start();
    void stop();
    const QTimer& timer() const { return timer_; }

    void tick();

private:
    struct Route {
        SampleFeed* feed;
        DisplayChain chain;
    };

    void drain(const Route& route);

    std::vector<Route> routes_;
    QTimer timer_;
    std::vector<float> buffer_;
};
