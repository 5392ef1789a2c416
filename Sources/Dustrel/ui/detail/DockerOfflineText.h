#pragma once

#include "model/Models.h"
#include "ui/kit/SheetTone.h"

#include <QList>
#include <QString>

// What the Docker-offline panel says, apart from the widget.
namespace DockerOfflineText {

QString title();
QString explanation(qint64 diskSize);

struct Bullet {
    Verdict verdict;
    QString symbol;
    Tone tone;
    QString text; // shown as written
};
Bullet bullet(Verdict verdict);
// Safe, review and keep, in that order.
QList<Bullet> bullets();

struct StartButton {
    QString text;
    QString symbol; // empty while waiting: a spinner stands in its place
    bool busy = false;
    bool enabled = true;
};
StartButton startButton(bool startingDocker);

} // namespace DockerOfflineText
