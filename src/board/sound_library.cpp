#include "board/sound_library.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/files/folder_listing.h"
#include "platform/random/random_source.h"

namespace {

enum class FileKind { Other, Label, Sound };

struct NamedFile {
    FileKind kind = FileKind::Other;
    QString base;
};

// The type is the text between the first and the second dot. A name without a dot has no
// type at all and counts as neither label nor sound.
NamedFile classify(const QString& name) {
    const qsizetype firstDot = name.indexOf(QLatin1Char('.'));
    if (firstDot < 0) return {};
    const qsizetype secondDot = name.indexOf(QLatin1Char('.'), firstDot + 1);
    const QStringView type = QStringView(name).mid(
        firstDot + 1, secondDot < 0 ? name.size() - firstDot - 1 : secondDot - firstDot - 1);
    // Only ASCII letters are compared, so ignoring case equals comparing upper-cased types.
    if (type.compare(u"TXT", Qt::CaseInsensitive) == 0)
        return {FileKind::Label, name.left(firstDot)};
    if (type.compare(u"WAV", Qt::CaseInsensitive) == 0) return {FileKind::Sound, {}};
    return {};
}

// The switch number of a subfolder name: the text between its first and second "_" (to the
// end when there is only one), a whole number from 1 to 30. Anything else has none.
std::optional<int> switchNumberOf(const QString& name) {
    const qsizetype first = name.indexOf(QLatin1Char('_'));
    if (first < 0) return std::nullopt;
    const qsizetype second = name.indexOf(QLatin1Char('_'), first + 1);
    const QString digits = name.mid(first + 1, second < 0 ? -1 : second - first - 1);
    if (digits.isEmpty() || digits.size() > 9) return std::nullopt;
    if (!std::all_of(digits.cbegin(), digits.cend(),
                     [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); })) {
        return std::nullopt;
    }
    const int number = digits.toInt();
    if (number < 1 || number > board::kCategoryCount) return std::nullopt;
    return number;
}

// floor(r * n), kept inside 0 .. n - 1 even for an r that rounds up or lies outside [0, 1).
std::size_t drawIndex(double r, std::size_t n) {
    if (!(r > 0.0)) return 0;  // also catches NaN
    const double scaled = std::floor(r * static_cast<double>(n));
    if (scaled >= static_cast<double>(n)) return n - 1;
    return static_cast<std::size_t>(scaled);
}

}  // namespace

QString SoundLibrary::categoryFolder(const QString& root, int switchNumber) {
    return root + QStringLiteral("Switch_") + QString::number(switchNumber);
}

QString SoundLibrary::readCategoryLabel(const QString& folder) {
    QString label;
    const auto listing = listFolder(folder);
    if (!listing) return label;
    for (const QString& name : listing->files) {
        const NamedFile file = classify(name);
        if (file.kind == FileKind::Label) label = file.base;
    }
    return label;
}

QStringList SoundLibrary::soundPaths(const QString& folder) {
    QStringList paths;
    const auto listing = listFolder(folder);
    if (!listing) return paths;
    for (const QString& name : listing->files)
        if (classify(name).kind == FileKind::Sound) paths << folder + QLatin1Char('/') + name;
    return paths;
}

SoundDraw SoundLibrary::pickRandomSound(const QString& folder) {
    SoundDraw draw;
    std::vector<const QString*> sounds;
    const auto listing = listFolder(folder);
    if (listing) {
        sounds.reserve(listing->files.size());
        for (const QString& name : listing->files) {
            const NamedFile file = classify(name);
            if (file.kind == FileKind::Label) {
                draw.label = file.base;
            } else if (file.kind == FileKind::Sound) {
                sounds.push_back(&name);
            }
        }
    }
    // One value per call whatever the folder holds, so later draws do not shift with it.
    const double r = random_.next();
    if (sounds.empty()) return draw;
    draw.fileName = *sounds[drawIndex(r, sounds.size())];
    draw.path = folder + QLatin1Char('/') + draw.fileName;
    return draw;
}

MysteryDraw SoundLibrary::pickMysterySound(const QString& root, const Selection& selected) {
    MysteryDraw pick;
    const auto listing = listFolder(root);
    const std::size_t n = listing ? listing->subfolders.size() : 0;
    if (n == 0) {
        random_.next();  // the draw still takes its value
        return pick;
    }

    // Whether a subfolder can give a sound cannot change within one call (the selection and
    // the disk are not touched meanwhile), so the draws end once every subfolder has been seen
    // to fail. The cap only matters for a generator that never reaches some index.
    std::vector<bool> ineligible(n, false);
    std::size_t ineligibleCount = 0;
    const std::size_t maxDraws = 64 * n + 64;
    for (std::size_t drawn = 0; ineligibleCount < n && drawn < maxDraws; ++drawn) {
        const std::size_t idx = drawIndex(random_.next(), n);
        const QString& name = listing->subfolders[idx];
        const std::optional<int> number = switchNumberOf(name);
        const SoundDraw draw = pickRandomSound(root + name);
        if (draw.label) pick.lastLabelMet = draw.label;
        if (!draw.path.isEmpty() && number &&
            selected.test(static_cast<std::size_t>(*number - 1))) {
            pick.path = draw.path;
            pick.fileName = draw.fileName;
            pick.label = draw.label.value_or(QString());
            pick.category = *number;
            break;
        }
        if (!ineligible[idx]) {
            ineligible[idx] = true;
            ++ineligibleCount;
        }
    }
    return pick;
}
