#pragma once

// What the X server and the window manager say of a shown window, read with
// the X tools (xprop, xwininfo): the geometry a person sees, not what Qt
// believes it asked for.

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

namespace ManagedWindow {

inline QString property(QWidget* window, const char* name) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window->winId()), QString::fromLatin1(name)});
    xprop.waitForFinished(10'000);
    return QString::fromLatin1(xprop.readAllStandardOutput()).trimmed();
}

// The numbers of a property as xprop writes them ("NAME(TYPE) = 1, 2, 3"); empty when unset.
inline QList<qint64> numbers(const QString& line) {
    QList<qint64> values;
    const qsizetype equals = line.indexOf(" = ");
    if (equals < 0) return values;
    for (const QString& part : line.mid(equals + 3).split(',')) {
        bool ok = false;
        const qint64 value = part.trimmed().toLongLong(&ok, 0);
        if (ok) values << value;
    }
    return values;
}

// Where the X server has the window's inside, in screen coordinates.
inline QRect client(QWidget* shown) {
    QProcess info;
    info.start("xwininfo", {"-id", QString::number(shown->winId())});
    info.waitForFinished(10'000);
    const QString text = QString::fromLatin1(info.readAllStandardOutput());
    const auto value = [&text](const char* key) {
        const QRegularExpression line(QString::fromLatin1(key) + ":\\s*(-?\\d+)");
        return line.match(text).captured(1).toInt();
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                 value("Height"));
}

// The window with the window manager's frame, from what the manager says of it,
// in Qt's coordinates (device pixels over the scale factor); null until the
// manager has framed it.
inline QRect frame(QWidget* shown) {
    const QList<qint64> extents = numbers(property(shown, "_NET_FRAME_EXTENTS"));
    if (extents.size() != 4) return {};
    const QRect device =
        client(shown).adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    const qreal scale = shown->devicePixelRatioF();
    return QRectF(device.x() / scale, device.y() / scale, device.width() / scale, device.height() / scale)
        .toAlignedRect();
}

// Waits until the window is exposed and framed by the window manager, and its
// last layouts and paints are done; false when that does not happen.
inline bool settle(QWidget* shown) {
    if (!QTest::qWaitForWindowExposed(shown, 15'000)) return false;
    QDeadlineTimer deadline(15'000);
    while (frame(shown).isNull() && !deadline.hasExpired())
        QTest::qWait(50);
    QTest::qWait(300);
    return !frame(shown).isNull();
}

} // namespace ManagedWindow
