#pragma once

// What the trigger benchmarks read from the sink monitor's recording: when a sound began, and
// how a run of such times spreads.
#include <QProcess>
#include <QString>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "integration/monitor_recorder.h"

// Recorder-clock time of the first loud sample at or after `from`, or -1.
inline double onsetMs(const MonitorRecorder& rec, std::size_t from) {
    const auto& x = rec.samples();
    for (std::size_t i = from; i < x.size(); ++i) {
        if (std::abs(x[i]) > 0.05f) {
            // Arrival of the chunk holding the sample, less the samples that followed it there.
            std::size_t chunkEnd = i + 1;
            const qint64 arrived = rec.arrivalMs(i);
            while (chunkEnd < x.size() && rec.arrivalMs(chunkEnd) == arrived) ++chunkEnd;
            return static_cast<double>(arrived) -
                   static_cast<double>(chunkEnd - i) * 1000.0 / MonitorRecorder::kRate;
        }
    }
    return -1.0;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The value below which `fraction` of `v` lies (nearest rank).
inline double quantile(std::vector<double> v, double fraction) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto rank =
        static_cast<std::size_t>(std::lround(fraction * static_cast<double>(v.size() - 1)));
    return v[std::min(rank, v.size() - 1)];
}

// Milliseconds from launching paplay of `path` to its first sound at the monitor, or -1.
inline double paplayOnsetMs(MonitorRecorder& rec, const QElapsedTimer& clock, const QString& path) {
    QProcess paplay;
    const std::size_t from = rec.size();
    const double t0 = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    paplay.start("paplay", {path});
    // Waiting in the event loop keeps the recorder's arrival times honest.
    if (!QTest::qWaitFor([&] { return paplay.state() == QProcess::NotRunning; }, 5000))
        std::fprintf(stderr, "paplay hung\n");
    if (!rec.recordFor(200)) return -1.0;
    const double on = onsetMs(rec, from);
    return on > 0 ? on - t0 : -1.0;
}
