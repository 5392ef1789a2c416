#pragma once

#include <QDialog>

// The About panel: the application's icon, name and version, and its credits.
class AboutPanel : public QDialog {
    Q_OBJECT
public:
    explicit AboutPanel(QWidget* parent = nullptr);
    static QString credits();
};
