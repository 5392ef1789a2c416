#pragma once

#include "app/AppModel.h"

#include <QWidget>

class StyledButton;

// What the detail sheet of the Docker item shows while the daemon is not
// running: why nothing can be listed, what is safe to remove, and a button that
// starts Docker and waits for it.
class DockerOffline : public QWidget {
    Q_OBJECT
public:
    explicit DockerOffline(AppModel* model, const CleanupItem& item, QWidget* parent = nullptr);

    // One bullet line: the verdict's symbol and the text as written.
    static QWidget* bullet(Verdict verdict, const QString& text, QWidget* parent = nullptr);
    StyledButton* startButton() const { return start; }
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    AppModel* model;
    CleanupItem item;
    StyledButton* start;
};
