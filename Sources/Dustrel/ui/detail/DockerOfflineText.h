#pragma once

#include "model/Models.h"
#include "ui/kit/SheetTone.h"

#include <QList>
#include <QString>

// What the Docker-offline panel says, apart from the widget.
namespace DockerOfflineText {

// Where Docker keeps what it stores: a virtual machine's disk, or an engine's
// data folder (rootless on Linux), or both side by side.
enum class Storage { virtualDisk, folder, both };
Storage storage(const QList<CleanupEntry>& entries);

QString title();
QString explanation(qint64 size, Storage storage);

struct Bullet {
    Verdict verdict;
    QString symbol;
    Tone tone;
    QString text; // shown as written
};
Bullet bullet(Verdict verdict, Storage storage);
// Safe, review and keep, in that order.
QList<Bullet> bullets(Storage storage);

struct StartButton {
    QString text;
    QString symbol; // empty while waiting: a spinner stands in its place
    bool busy = false;
    bool enabled = true;
};
StartButton startButton(bool startingDocker);

} // namespace DockerOfflineText
