#pragma once

#include <QByteArray>
#include <QList>

#include "board/usage_record.h"

// Takes every entry of the usage record in place of standard error and keeps its line.
class FakeJournal : public UsageJournal {
public:
    bool send(const UsageEntry& entry) override {
        lines << entry.line;
        return true;
    }
    // The lines kept whose event is `event`.
    QList<QByteArray> of(const QByteArray& event) const {
        QList<QByteArray> kept;
        for (const QByteArray& line : lines)
            if (line == event || line.startsWith(event + ' ')) kept << line;
        return kept;
    }

    QList<QByteArray> lines;
};
