#include "ui/detail/DockerOfflineText.h"

#include "model/Bytes.h"
#include "model/Localization.h"

namespace DockerOfflineText {

QString title() {
    return translated(QStringLiteral("Docker isn't running"));
}

QString explanation(qint64 diskSize) {
    return translatedFormat(
        QStringLiteral(
            "Everything Docker stores lives inside one %@ virtual disk, so its content can only be "
            "listed by Docker itself. Start it to see each image, container, volume and the build "
            "cache, with which ones no container uses."),
        {Bytes::format(diskSize)});
}

Bullet bullet(Verdict verdict) {
    switch (verdict) {
    case Verdict::safe:
        return {
            verdict, QStringLiteral("checkmark.circle.fill"), Tone::safe,
            QStringLiteral("Unused images, dangling layers, build cache: pruned safely, pulled or rebuilt on "
                           "demand.")};
    case Verdict::review:
        return {verdict, QStringLiteral("exclamationmark.circle.fill"), Tone::review,
                QStringLiteral("Stopped containers and unused volumes: volumes can hold databases.")};
    case Verdict::keep:
        break;
    }
    return {Verdict::keep, QStringLiteral("lock.circle.fill"), Tone::blue,
            QStringLiteral("Deleting the disk file itself resets Docker: every image and volume is lost.")};
}

QList<Bullet> bullets() {
    return {bullet(Verdict::safe), bullet(Verdict::review), bullet(Verdict::keep)};
}

StartButton startButton(bool startingDocker) {
    if (startingDocker) return {translated(QStringLiteral("Waiting for Docker…")), {}, true, false};
    return {translated(QStringLiteral("Start Docker")), QStringLiteral("play.fill"), false, true};
}

} // namespace DockerOfflineText
