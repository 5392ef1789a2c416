#pragma once

// What the X server and the window manager say of a shown window, read with
// the X tools (xprop, xwininfo): the geometry a person sees, not what Qt
// believes it asked for.

#include <QDeadlineTimer>
#include <QGuiApplication>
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

// The windows the window manager manages.
inline QList<qint64> managed() {
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_CLIENT_LIST"});
    xprop.waitForFinished(10'000);
    return numbers(QString::fromLatin1(xprop.readAllStandardOutput()).trimmed());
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

// Where every visible widget of the window lies.
inline QList<QRect> layout(QWidget* shown) {
    QList<QRect> places{shown->geometry()};
    for (const QWidget* w : shown->findChildren<QWidget*>())
        if (w->isVisible()) places << QRect(w->mapTo(shown, QPoint(0, 0)), w->size());
    return places;
}

// Waits until the window is exposed and framed by the window manager, and its
// last layouts and paints are done; false when that does not happen. The
// manager may still move or resize a window it framed, and a layout may still
// be animating: settled is when two readings in a row agree, with every event
// the window system sent and every layout and paint asked for handled between.
inline bool settle(QWidget* shown) {
    if (!QTest::qWaitForWindowExposed(shown, 15'000)) return false;
    QDeadlineTimer deadline(15'000);
    QRect framed;
    QList<QRect> places;
    for (;;) {
        QGuiApplication::sync();
        QCoreApplication::sendPostedEvents();
        const QRect now = frame(shown);
        const QList<QRect> placed = layout(shown);
        if (!now.isNull() && now == framed && placed == places) return true;
        if (deadline.hasExpired()) return !now.isNull();
        framed = now;
        places = placed;
        QTest::qWait(20);
    }
}

} // namespace ManagedWindow
