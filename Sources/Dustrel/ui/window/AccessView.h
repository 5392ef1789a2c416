#pragma once

#include "app/AppModel.h"

#include <QTimer>
#include <QWidget>

// The Full Disk Access onboarding screen. While it exists it probes access
// every second and whenever the application becomes active, and starts the scan
// once access is granted.
class AccessView : public QWidget {
    Q_OBJECT
public:
    explicit AccessView(AppModel* model, QWidget* parent = nullptr);

    // The settings pane the "Open System Settings" buttons ask for.
    static const QString settingsURL;
    // Asks the desktop to open the access settings; nothing happens when it cannot.
    static void openAccessSettings();

    // One access probe: starts the scan when access is now granted.
    void reprobe();
    // "Scan without it": limited mode, stored, and a scan.
    void scanWithoutAccess();
    // Stops probing (the screen is being replaced).
    void stopProbing();

private:
    AppModel* model;
    QTimer timer;
};
