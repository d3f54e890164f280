#pragma once

#include <QString>
#include <optional>
#include <vector>

// The names (not paths) of one folder's direct entries, each list in the order the file system
// enumerates them. Nothing is sorted, so "first" and "last" mean what the disk says.
struct FolderListing {
    std::vector<QString> files;
    std::vector<QString> subfolders;
};

// Lists one folder without descending into its subfolders. Returns nullopt when the folder
// cannot be opened (missing, not a folder, no permission). Links are followed to decide
// whether an entry is a file or a folder; entries whose type cannot be determined (dangling
// links, links that loop) and entries that are neither regular files nor folders (pipes,
// sockets, devices) are left out. Never throws.
std::optional<FolderListing> listFolder(const QString& path);
