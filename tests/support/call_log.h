#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// One log shared by the test doubles: each writes what it is told to do, in order.
struct CallLog {
    QStringList calls;
    // Optional: appends the state a test wants to see at the moment of each call.
    std::function<QString()> observe;
    // Off, nothing is kept: for benchmarks that drive a handler many thousand times.
    bool keeping = true;
    void add(const QString& call) {
        if (keeping) calls << (observe ? call + observe() : call);
    }

    // The calls whose text starts with one of the prefixes, in order.
    QStringList only(std::initializer_list<const char*> prefixes) const {
        QStringList kept;
        for (const QString& call : calls) {
            for (const char* prefix : prefixes) {
                if (call.startsWith(QLatin1String(prefix))) {
                    kept << call;
                    break;
                }
            }
        }
        return kept;
    }
    // The calls to the devices and the generator, without what the view was told.
    QStringList devices() const {
        QStringList kept;
        for (const QString& call : calls) {
            if (!call.startsWith(QLatin1String("view."))) kept << call;
        }
        return kept;
    }
};
