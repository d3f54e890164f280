/*
 * Builds switch maps and resolves the names a settings file uses into codes: Qt key names through
 * Qt's own enum metadata, kernel names through a table generated from the input headers. Both name
 * tables are built once, on first use, and kept for the process. The default maps are filled
 * through set, so they obey the same 1-16 rule as maps read from a file.
 */
#include "switch_map.h"

#include <linux/input-event-codes.h>

#include <QMetaEnum>
#include <array>

namespace {

struct CodeName {
    const char* name;
    int code;
};

// Every KEY_ and BTN_ name of the kernel's input headers, generated from the header at
// configure time; each code comes from the header's own definition.
constexpr CodeName kDeviceCodeNames[] = {
#include "input_code_names.inc"
};

const QHash<QString, int>& deviceCodesByName() {
    // A function-local static is initialised only once, even with concurrent callers; a name
    // listed twice keeps the code inserted last.
    static const QHash<QString, int> codes = [] {
        QHash<QString, int> byName;
        for (const CodeName& entry : kDeviceCodeNames)
            byName.insert(QString::fromLatin1(entry.name), entry.code);
        return byName;
    }();
    return codes;
}

const QHash<QString, int>& keysByLowerCaseName() {
    static const QHash<QString, int> keys = [] {
        QHash<QString, int> byName;
        const QMetaEnum meta = QMetaEnum::fromType<Qt::Key>();
        // Names are stored lowercased so that lookup ignores case: Qt's "Key_F1" is stored as
        // "key_f1".
        for (int i = 0; i < meta.keyCount(); ++i)
            byName.insert(QString::fromLatin1(meta.key(i)).toLower(), meta.value(i));
        return byName;
    }();
    return keys;
}

// The default keys in switch order, as `Qt::Key` and as the kernel's key codes.
constexpr std::array<int, 16> kDefaultQtKeys = {
    Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7, Qt::Key_8,
    Qt::Key_9, Qt::Key_0, Qt::Key_Q, Qt::Key_W, Qt::Key_E, Qt::Key_R, Qt::Key_M, Qt::Key_L};
constexpr std::array<int, 16> kDefaultDeviceKeys = {KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6,
                                                    KEY_7, KEY_8, KEY_9, KEY_0, KEY_Q, KEY_W,
                                                    KEY_E, KEY_R, KEY_M, KEY_L};

}  // namespace

SwitchMap SwitchMap::defaultKeys() {
    SwitchMap map;
    // Index i holds switch i + 1: Qt::Key_Q at index 10 maps to switch 11.
    for (int i = 0; i < kLastSwitch; ++i)
        map.set(kDefaultQtKeys[static_cast<std::size_t>(i)], i + 1);
    return map;
}

SwitchMap SwitchMap::defaultDeviceCodes() {
    SwitchMap map;
    for (int i = 0; i < kLastSwitch; ++i) {
        map.set(kDefaultDeviceKeys[static_cast<std::size_t>(i)], i + 1);
        // Button i of a joystick-like box and button i of a gamepad-like box both give switch i +
        // 1, so one map serves either kind of box.
        map.set(BTN_JOYSTICK + i, i + 1);
        map.set(BTN_GAMEPAD + i, i + 1);
    }
    return map;
}

std::optional<int> SwitchMap::keyCode(const QString& name) {
    const QString wanted = name.trimmed().toLower();
    if (wanted.isEmpty()) return std::nullopt;
    const auto& keys = keysByLowerCaseName();
    // A bare name gets the prefix: "F1" looks up "key_f1", while "Key_Q" already has it and looks
    // up "key_q".
    auto found = keys.constFind(
        wanted.startsWith(QLatin1String("key_")) ? wanted : QStringLiteral("key_") + wanted);
    if (found == keys.constEnd()) return std::nullopt;
    return *found;
}

std::optional<int> SwitchMap::deviceCode(const QString& name) {
    const QString wanted = name.trimmed().toUpper();
    if (wanted.isEmpty()) return std::nullopt;
    bool isNumber = false;
    // Base 0 accepts decimal, a 0x prefix for hex and a leading 0 for octal, so "288" and "0x120"
    // give the same code; a number outside 0 to KEY_MAX is refused, not looked up.
    const int number = wanted.toInt(&isNumber, 0);
    if (isNumber) {
        if (number < 0 || number > KEY_MAX) return std::nullopt;
        return number;
    }
    const auto& codes = deviceCodesByName();
    auto found = codes.constFind(wanted);
    if (found == codes.constEnd()) return std::nullopt;
    return *found;
}

bool SwitchMap::set(int code, int switchNumber) {
    if (switchNumber < kFirstSwitch || switchNumber > kLastSwitch) return false;
    // Inserting replaces any switch the code had before; several codes may share one switch.
    switches_.insert(code, switchNumber);
    return true;
}
