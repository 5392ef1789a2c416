#pragma once

#include <QAbstractNativeEventFilter>
#include <QtGlobal>

class AppModel;
class QWidget;

// The window manager's close button on a main window (X11's WM_DELETE_WINDOW).
// Qt drops that request for a window that a sheet blocks, and a running
// cleanup's sheet blocks its window: during a removal the close button of the
// last window takes Quit's way instead, so the program ends once the step under
// way has finished.
class CloseButtonFilter : public QAbstractNativeEventFilter {
public:
    // Watches `window`'s close requests, installed for as long as it lives.
    // Reads the X atoms once; on another platform the filter passes everything.
    CloseButtonFilter(QWidget* window, AppModel* model);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget* window;
    AppModel* model;
    quint32 protocols = 0;
    quint32 deleteWindow = 0;
};
