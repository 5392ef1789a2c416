#pragma once

#include "app/AppModel.h"

#include <QTimer>
#include <QWidget>

class ElidedLabel;
class QLabel;

// The first-scan screen: a pulsing drive badge, what is being measured, the
// live counters and the folder being read.
class ScanningView : public QWidget {
    Q_OBJECT
public:
    explicit ScanningView(AppModel* model, QWidget* parent = nullptr);

    QString filesText() const;
    QString bytesText() const;
    QString pathText() const; // the full path line before truncation

private:
    void refresh();

    AppModel* model;
    QWidget* badge;
    QLabel* files;
    QLabel* bytes;
    ElidedLabel* path;
    QString fullPath;
};
