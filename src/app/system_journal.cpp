/*
 * Sends the usage record's entries to the systemd journal as structured fields, only when standard
 * error is the journal's own stream. forStandardError compares JOURNAL_STREAM with what fstat says
 * of descriptor 2, journalFields builds the "NAME=value" list, and send hands that list to
 * sd_journal_sendv as an iovec array.
 */
#include "app/system_journal.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Info, as qCInfo's lines on standard error are taken.
constexpr char kPriority[] = "PRIORITY=6";

// Only bare digits count: empty text, a sign, spaces or a value past the largest unsigned long
// long are refused. With value 1844674407370955161, digit 5 passes (the result is exactly the
// maximum), while digit 6 fails, because (18446744073709551615 - 6) / 10 is 1844674407370955160.
bool readDecimal(QByteArrayView text, unsigned long long& value) {
    if (text.isEmpty()) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (value > (~0ULL - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

}  // namespace

std::unique_ptr<SystemJournal> SystemJournal::forStandardError() {
    if (!isJournalStream(qgetenv("JOURNAL_STREAM"), STDERR_FILENO)) return nullptr;
    return std::make_unique<SystemJournal>();
}

bool SystemJournal::isJournalStream(const QByteArray& journalStream, int fd) {
    // Split at the first colon, so "8:123" gives device 8 and inode 123, and a second colon makes
    // the inode part fail.
    const qsizetype colon = journalStream.indexOf(':');
    if (colon < 0) return false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    if (!readDecimal(QByteArrayView(journalStream).first(colon), device) ||
        !readDecimal(QByteArrayView(journalStream).sliced(colon + 1), inode))
        return false;
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) return false;
    return status.st_dev == device && status.st_ino == inode;
}

QList<QByteArray> SystemJournal::journalFields(const UsageEntry& entry) {
    QList<QByteArray> fields;
    fields << "MESSAGE=" + QByteArray(lcUsage().categoryName()) + ": " + entry.line;
    fields << QByteArray(kPriority);
    fields << "SYSLOG_IDENTIFIER=" + QByteArray(program_invocation_short_name);
    for (const auto& [name, value] : entry.fields) fields << name + '=' + value;
    return fields;
}

bool SystemJournal::send(const UsageEntry& entry) {
    const QList<QByteArray> fields = journalFields(entry);
    std::vector<iovec> parts;
    parts.reserve(static_cast<std::size_t>(fields.size()));
    for (const QByteArray& field : fields)
        parts.push_back(
            {const_cast<char*>(field.constData()), static_cast<std::size_t>(field.size())});
    // A negative return from sd_journal_sendv is a failure.
    return sd_journal_sendv(parts.data(), static_cast<int>(parts.size())) >= 0;
}
