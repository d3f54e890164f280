#include "folder_listing.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::optional<FolderListing> listFolder(const QString& path) {
    try {
        std::error_code ec;
        const fs::path folder(QFile::encodeName(path).toStdString());
        fs::directory_iterator it(folder, ec);
        if (ec) return std::nullopt;

        FolderListing listing;
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
            if (ec) break;
            std::error_code statusError;
            const fs::file_status status = it->status(statusError);
            if (statusError) continue;
            const QString name =
                QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()));
            if (fs::is_directory(status)) {
                listing.subfolders.push_back(name);
            } else if (fs::is_regular_file(status)) {
                listing.files.push_back(name);
            }
        }
        // An entry that failed to advance the iterator ends the listing with what was read.
        return listing;
    } catch (...) {
        // Allocation failure is the only thing left that could throw here.
        return std::nullopt;
    }
}
