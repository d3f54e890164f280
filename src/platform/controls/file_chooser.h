#pragma once

#include <QString>

// What the Select File handler needs of the wave-file open dialog (`OpenDialog`); tests
// substitute their own.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Shows the chooser modally; true when the user accepted a file.
    virtual bool run() = 0;
    // The full path of the file accepted by the last run().
    virtual QString fileName() const = 0;
};
