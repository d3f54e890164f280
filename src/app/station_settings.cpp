#include "app/station_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>
#include <cmath>
#include <algorithm>

namespace {

// Why a value was refused, or empty text when it was taken into the settings.
using Take = QString (*)(const QVariant& value, StationSettings& into);

// One key of the file with a fixed name; `group` is empty for the file's first lines.
struct Key {
    const char* group;
    const char* name;
    Take take;
};

// INI reads "a, b" as a list; a value's text is what was written, commas and all.
QString textOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(',')).trimmed();
    return value.toString().trimmed();
}

QString takeOnOff(const QString& text, bool& into) {
    const std::optional<bool> on = parseOnOff(text);
    if (!on) return QStringLiteral("neither on nor off, ignored");
    into = *on;
    return {};
}

QString takeAbsoluteFolder(const QString& text, QString& into) {
    if (!QDir::isAbsolutePath(text)) return QStringLiteral("not an absolute folder, ignored");
    into = withSeparator(text);
    return {};
}

// Whole milliseconds, from none to a second: longer would swallow a visitor's second press.
QString takeDebounce(const QString& text, std::chrono::milliseconds& into) {
    constexpr int kLongest = 1000;
    bool isNumber = false;
    const int ms = text.toInt(&isNumber);
    if (!isNumber || ms < 0 || ms > kLongest)
        return QStringLiteral("not a number of milliseconds from 0 to %1, ignored").arg(kLongest);
    into = std::chrono::milliseconds(ms);
    return {};
}

// A whole number of seconds from 0 up to a day; "off" is 0.
QString takeSeconds(const QString& text, int& into) {
    constexpr int kLongest = 24 * 60 * 60;
    if (parseOnOff(text) == false) {
        into = 0;
        return {};
    }
    bool ok = false;
    const int seconds = text.toInt(&ok);
    if (!ok || seconds < 0 || seconds > kLongest)
        return QStringLiteral("not a number of seconds from 0 to %1, ignored").arg(kLongest);
    into = seconds;
    return {};
}

// Empty text keeps the server's default.
QString takeDeviceName(const QString& text, QString& into) {
    if (!text.isEmpty() && !isDeviceName(text))
        return QStringLiteral("not a sink or source name, ignored");
    into = text;
    return {};
}

// Comma-separated paths, each trimmed; blanks dropped.
QString takePaths(const QVariant& value, QStringList& into) {
    into.clear();
    for (const QString& path : value.toStringList())
        if (!path.trimmed().isEmpty()) into << path.trimmed();
    return {};
}

// A number of dB (or LUFS) in [low, high].
QString takeDecibels(const QString& text, double low, double high, double& into) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return QStringLiteral("not a number, ignored");
    if (value < low || value > high)
        return QStringLiteral("outside %1 to %2, ignored").arg(low).arg(high);
    into = value;
    return {};
}

// The loudness targets a station may ask for, in LUFS: from a whisper to the loudest masters.
constexpr double kQuietestTargetLufs = -60.0;
constexpr double kLoudestTargetLufs = 0.0;
constexpr double kMostBoostDb = 60.0;
// A ceiling below this would leave nothing to hear.
constexpr double kLowestCeilingDbfs = -60.0;

// A target in LUFS, or the word off; "0" is a target here, not the off of the on/off keys.
QString takeTarget(const QString& text, std::optional<double>& into) {
    if (text.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
        into.reset();
        return {};
    }
    bool ok = false;
    const double target = text.toDouble(&ok);
    if (!ok || !std::isfinite(target))
        return QStringLiteral("neither a loudness in LUFS nor off, ignored");
    double inRange = 0.0;
    const QString why = takeDecibels(text, kQuietestTargetLufs, kLoudestTargetLufs, inRange);
    if (!why.isEmpty()) return why;
    into = target;
    return {};
}

// A key is added here with its parser; its default lives in StationSettings.
constexpr Key kKeys[] = {
    {"", "library",
     [](const QVariant& value, StationSettings& into) {
         return takeAbsoluteFolder(textOf(value), into.library);
     }},
    {"", "port",
     [](const QVariant& value, StationSettings& into) {
         return takeOnOff(textOf(value), into.portOn);
     }},
    {"", "kiosk",
     [](const QVariant& value, StationSettings& into) {
         return takeOnOff(textOf(value), into.kiosk);
     }},
    {"", "debounce",
     [](const QVariant& value, StationSettings& into) {
         return takeDebounce(textOf(value), into.input.debounce);
     }},
    {"", "loudness",
     [](const QVariant& value, StationSettings& into) {
         return takeTarget(textOf(value), into.loudness.targetLufs);
     }},
    {"", "max-boost",
     [](const QVariant& value, StationSettings& into) {
         return takeDecibels(textOf(value), 0.0, kMostBoostDb, into.loudness.maxBoostDb);
     }},
    {"", "max-level",
     [](const QVariant& value, StationSettings& into) {
         return takeDecibels(textOf(value), kLowestCeilingDbfs, 0.0, into.loudness.ceilingDbfs);
     }},
    {"", "idle-reset",
     [](const QVariant& value, StationSettings& into) {
         return takeSeconds(textOf(value), into.idleResetSeconds);
     }},
    {"", "output",
     [](const QVariant& value, StationSettings& into) {
         return takeDeviceName(textOf(value), into.outputSink);
     }},
    {"", "input",
     [](const QVariant& value, StationSettings& into) {
         return takeDeviceName(textOf(value), into.inputSource);
     }},
    {"input", "device",
     [](const QVariant& value, StationSettings& into) {
         return takePaths(value, into.input.devices);
     }},
    {"input", "grab",
     [](const QVariant& value, StationSettings& into) {
         return takeOnOff(textOf(value), into.input.grab);
     }},
};

// The groups whose entries name a key or a button each; a group that is there replaces its
// default map whole.
struct SwitchGroup {
    const char* name;
    SwitchMap InputSettings::*map;
    QString (*mapEntry)(SwitchMap&, const QString&, const QString&);
};

constexpr SwitchGroup kSwitchGroups[] = {
    {"keys", &InputSettings::keys, mapKeyEntry},
    {"buttons", &InputSettings::buttons, mapButtonEntry},
};

const Key* keyNamed(const QString& group, const QString& name) {
    for (const Key& key : kKeys)
        if (group == QLatin1String(key.group) && name == QLatin1String(key.name)) return &key;
    return nullptr;
}

// The file's first lines (the empty group) and every group with keys of its own, in the table's
// order.
QStringList groupsOfKeys() {
    QStringList groups{QString()};
    for (const Key& key : kKeys)
        if (!groups.contains(QLatin1String(key.group))) groups << QLatin1String(key.group);
    return groups;
}

}  // namespace

std::optional<bool> parseOnOff(const QString& text) {
    static const QStringList kOn = {QStringLiteral("on"), QStringLiteral("true"),
                                    QStringLiteral("yes"), QStringLiteral("1")};
    static const QStringList kOff = {QStringLiteral("off"), QStringLiteral("false"),
                                     QStringLiteral("no"), QStringLiteral("0")};
    const QString word = text.trimmed();
    if (kOn.contains(word, Qt::CaseInsensitive)) return true;
    if (kOff.contains(word, Qt::CaseInsensitive)) return false;
    return std::nullopt;
}

bool isDeviceName(const QString& name) {
    // The sound server refuses any other name for a sink or a source.
    constexpr qsizetype kLongest = 128;
    if (name.isEmpty() || name.size() > kLongest) return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
               c == QLatin1Char('-') || c == QLatin1Char('_');
    });
}

QString withSeparator(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

StationSettings readStationSettings(const QString& path) {
    StationSettings found;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        found.notes << QStringLiteral("%1: cannot be read, ignored").arg(path);
        return found;
    }
    // Read only: nothing set, so nothing is ever synced back to the file.
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        found.notes << QStringLiteral("%1: not a settings file (INI), ignored").arg(path);
        return found;
    }
    const auto note = [&path, &found](const QString& group, const QString& name,
                                      const QString& text, const QString& why) {
        const QString entry = group.isEmpty() ? QStringLiteral("%1=%2").arg(name, text)
                                              : QStringLiteral("[%1] %2=%3").arg(group, name, text);
        found.notes << QStringLiteral("%1: %2: %3").arg(path, entry, why);
    };

    // An unknown key in the first lines is said; the groups' other entries are left alone.
    for (const QString& group : groupsOfKeys()) {
        if (!group.isEmpty()) settings.beginGroup(group);
        for (const QString& name : settings.childKeys()) {
            const QVariant value = settings.value(name);
            const QString text = textOf(value);
            if (const Key* key = keyNamed(group, name)) {
                const QString why = key->take(value, found);
                if (!why.isEmpty()) note(group, name, text, why);
            } else if (group.isEmpty()) {
                note(group, name, text, QStringLiteral("unknown key, ignored"));
            }
        }
        if (!group.isEmpty()) settings.endGroup();
    }

    const QStringList groups = settings.childGroups();
    for (const SwitchGroup& switchGroup : kSwitchGroups) {
        const QString group = QLatin1String(switchGroup.name);
        if (!groups.contains(group)) continue;
        SwitchMap& map = found.input.*switchGroup.map;
        map = SwitchMap();
        settings.beginGroup(group);
        for (const QString& name : settings.childKeys()) {
            const QString text = textOf(settings.value(name));
            const QString why = switchGroup.mapEntry(map, name, text);
            if (!why.isEmpty()) note(group, name, text, why);
        }
        settings.endGroup();
    }
    return found;
}
