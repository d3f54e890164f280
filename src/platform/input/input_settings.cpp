#include "input_settings.h"

#include <functional>
#include <optional>

namespace {

using CodeOf = std::function<std::optional<int>(const QString&)>;

// The group's entries as a map, or the default when the station wrote no such group.
SwitchMap readMap(QSettings& settings, const QString& group, const CodeOf& codeOf,
                  const SwitchMap& fallback, QStringList& problems) {
    if (!settings.childGroups().contains(group)) return fallback;
    SwitchMap map;
    settings.beginGroup(group);
    for (const QString& name : settings.childKeys()) {
        const QVariant value = settings.value(name);
        const QString where = QStringLiteral("[%1] %2=%3")
                                  .arg(group, name, value.toStringList().join(QLatin1Char(',')));
        const std::optional<int> code = codeOf(name);
        if (!code) {
            problems << QStringLiteral("%1: unknown name \"%2\", entry skipped").arg(where, name);
            continue;
        }
        bool isNumber = false;
        const int number =
            value.typeId() == QMetaType::QString ? value.toString().trimmed().toInt(&isNumber) : 0;
        if (!isNumber || !map.set(*code, number)) {
            problems << QStringLiteral("%1: not a switch number from %2 to %3, entry skipped")
                            .arg(where)
                            .arg(SwitchMap::kFirstSwitch)
                            .arg(SwitchMap::kLastSwitch);
        }
    }
    settings.endGroup();
    return map;
}

}  // namespace

InputSettings readInputSettings(QSettings& settings) {
    InputSettings input;
    input.keys =
        readMap(settings, QStringLiteral("keys"), SwitchMap::keyCode, input.keys, input.problems);
    input.buttons = readMap(settings, QStringLiteral("buttons"), SwitchMap::deviceCode,
                            input.buttons, input.problems);

    settings.beginGroup(QStringLiteral("input"));
    for (const QString& device : settings.value(QStringLiteral("device")).toStringList())
        if (!device.trimmed().isEmpty()) input.devices << device.trimmed();
    const QVariant grab = settings.value(QStringLiteral("grab"), true);
    const QString grabText = grab.toString().trimmed().toLower();
    if (grabText == QLatin1String("true") || grabText == QLatin1String("on") ||
        grabText == QLatin1String("1")) {
        input.grab = true;
    } else if (grabText == QLatin1String("false") || grabText == QLatin1String("off") ||
               grabText == QLatin1String("0")) {
        input.grab = false;
    } else {
        input.problems << QStringLiteral("[input] grab=%1: neither true nor false, grab kept on")
                              .arg(grab.toString());
    }
    settings.endGroup();
    return input;
}
