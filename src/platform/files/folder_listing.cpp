#include "folder_listing.h"

#include "file_names.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::optional<FolderListing> listFolder(const QString& path) {
    try {
        std::error_code ec;
        const fs::path folder(encodeFileName(path).toStdString());
        fs::directory_iterator it(folder, ec);
        if (ec) return std::nullopt;

        FolderListing listing;
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
            if (ec) break;
            // The type the directory itself reports is used where it can be; only links (and
            // file systems that report no type) cost a stat. An error means a dangling or
            // looping link: the entry is left out.
            std::error_code typeError;
            const bool isFolder = it->is_directory(typeError);
            if (typeError) continue;
            const bool isFile = !isFolder && it->is_regular_file(typeError);
            if (typeError || (!isFolder && !isFile)) continue;
            const std::string& native = it->path().native();
            const std::size_t slash = native.rfind('/');
            const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
            QString name = decodeFileName(std::string_view(native).substr(start));
            (isFolder ? listing.subfolders : listing.files).push_back(std::move(name));
        }
        // An entry that failed to advance the iterator ends the listing with what was read.
        return listing;
    } catch (...) {
        // Allocation failure is the only thing left that could throw here.
        return std::nullopt;
    }
}
