#include "platform/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

constexpr uint preferDark = 1;
constexpr uint preferLight = 2;

QDBusMessage callSettings(const QDBusConnection& bus, const QString& method, const QDeadlineTimer& deadline) {
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
    call << appearanceNamespace << colorSchemeKey;
    // Never wait without bound: a zero or negative timeout would mean the bus's default.
    const int timeout = int(qMax<qint64>(1, deadline.remainingTime()));
    return bus.call(call, QDBus::Block, timeout);
}

// Both methods answer with a variant; Read wraps the value in one more.
std::optional<uint> colorSchemeIn(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return std::nullopt;
    QVariant value = reply.arguments().constFirst();
    for (int depth = 0; depth < 3 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() != QMetaType::fromType<uint>()) return std::nullopt;
    return value.toUInt();
}

// Worth asking again with Read: the portal runs but is older than ReadOne. Not
// when it timed out (the time is spent) or is missing altogether.
bool mayHaveOnlyRead(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) return false;
    switch (QDBusError(reply).type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
        return false;
    default:
        // The portal's own "not found" for an unknown key: Read would say the same.
        return reply.errorName() != QLatin1String("org.freedesktop.portal.Error.NotFound");
    }
}

} // namespace

Appearance DesktopAppearance::choose(std::optional<uint> portalValue, const QString& gtkTheme) {
    if (portalValue == preferDark) return Appearance::dark;
    if (portalValue == preferLight) return Appearance::light;
    return gtkTheme.endsWith(QLatin1String(":dark")) ? Appearance::dark : Appearance::light;
}

std::optional<uint> DesktopAppearance::portalColorScheme(const QDBusConnection& bus, int timeoutMs) {
    if (!bus.isConnected()) return std::nullopt;
    const QDeadlineTimer deadline(timeoutMs);
    const QDBusMessage reply = callSettings(bus, QStringLiteral("ReadOne"), deadline);
    if (reply.type() == QDBusMessage::ReplyMessage) return colorSchemeIn(reply);
    if (!mayHaveOnlyRead(reply) || deadline.hasExpired()) return std::nullopt;
    return colorSchemeIn(callSettings(bus, QStringLiteral("Read"), deadline));
}

Appearance DesktopAppearance::current() {
    return choose(portalColorScheme(QDBusConnection::sessionBus()), qEnvironmentVariable("GTK_THEME"));
}
