#include "port_switch_source.h"

#include <QLoggingCategory>
#include <optional>

Q_LOGGING_CATEGORY(lcPort, "soundboard.port")

void PortSwitchSource::poll() {
    const std::optional<std::uint8_t> byte = port_.readByte(kStatusAddress);
    hasValue_ = byte.has_value();
    if (hasValue_) {
        value_ = *byte / 8;
        problem_.clear();
        return;
    }
    // No port to read (no hardware, no permission): the port holds nothing, but the user sees
    // why its switches do nothing, even when the layer below cannot say.
    QString why = port_.problem();
    if (why.isEmpty()) why = QStringLiteral("No parallel port found");
    if (why == problem_) return;
    // The port controls lie below the window's working height, so say it once on the console
    // too.
    qCWarning(lcPort).noquote() << why;
    problem_ = why;
}

QString PortSwitchSource::name() const {
    return QStringLiteral("Parallel port");
}
