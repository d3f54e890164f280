#pragma once

#include <QByteArray>
#include <QList>
#include <memory>

#include "board/usage_record.h"

// The usage record's entries with their fields, sent to the journal when it reads the board's
// standard error (a service started by the user manager); the MESSAGE is the line as standard
// error would show it, so one report reads both.
class SystemJournal : public UsageJournal {
public:
    // A journal for the record when standard error is the journal's stream, else none.
    static std::unique_ptr<SystemJournal> forStandardError();

    // Whether `fd` is the stream JOURNAL_STREAM names ("device:inode", both decimal), as the
    // manager sets it for a service whose output the journal reads.
    static bool isJournalStream(const QByteArray& journalStream, int fd);

    // What send() hands the journal, one "NAME=value" each: MESSAGE, PRIORITY,
    // SYSLOG_IDENTIFIER, then the entry's fields.
    static QList<QByteArray> journalFields(const UsageEntry& entry);

    bool send(const UsageEntry& entry) override;
};
