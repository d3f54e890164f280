/*
 * Turns one [keys] or [buttons] entry into a mapping: the name becomes a code through the matching
 * SwitchMap lookup, the value a decimal number, and the first step that fails returns its reason.
 */
#include "input_settings.h"

#include <optional>

namespace {

QString mapEntry(SwitchMap& map, std::optional<int> code, const QString& name,
                 const QString& value) {
    if (!code) return QStringLiteral("unknown name \"%1\", entry skipped").arg(name);
    bool isNumber = false;
    const int number = value.trimmed().toInt(&isNumber);
    // For "Q= 11" the trimmed value gives 11 and set maps Key_Q to it; "Q=17" fails in set and
    // "Q=x" fails in the parse, both with this text.
    if (!isNumber || !map.set(*code, number)) {
        return QStringLiteral("not a switch number from %1 to %2, entry skipped")
            .arg(SwitchMap::kFirstSwitch)
            .arg(SwitchMap::kLastSwitch);
    }
    return {};
}

}  // namespace

QString mapKeyEntry(SwitchMap& map, const QString& name, const QString& value) {
    return mapEntry(map, SwitchMap::keyCode(name), name, value);
}

QString mapButtonEntry(SwitchMap& map, const QString& name, const QString& value) {
    return mapEntry(map, SwitchMap::deviceCode(name), name, value);
}
