/*
 * Chooses the panel's words and symbols with functions that depend only on their arguments.
 * storage() sorts the entries' paths into one of three cases, and that case then selects the
 * explanation and the wording of the keep bullet. The start button depends on a single flag
 * instead.
 */
#include "ui/detail/DockerOfflineText.h"

#include "model/Bytes.h"
#include "model/Localization.h"

namespace DockerOfflineText {

namespace {
// Docker's virtual machines keep their disk under a "vms" folder; the engine
// without one (rootless on Linux) keeps its data in an ordinary folder.
bool isVirtualDisk(const QString& path) {
    // Both slashes are needed: a path with "/vms/0/" in it matches, while one that merely ends in
    // "/vms" does not. The comparison is case-sensitive.
    return path.contains(QLatin1String("/vms/"));
}
} // namespace

Storage storage(const QList<CleanupEntry>& entries) {
    bool disk = false, folder = false;
    for (const CleanupEntry& e : entries)
        (isVirtualDisk(e.path) ? disk : folder) = true;
    // One matching path and one other give `both`, however many there are of each. An empty list
    // sets neither flag and falls to virtualDisk below.
    if (disk && folder) return Storage::both;
    return folder ? Storage::folder : Storage::virtualDisk;
}

QString title() {
    return translated(QStringLiteral("Docker isn't running"));
}

QString explanation(qint64 size, Storage storage) {
    // The leading space separates this from the sentence it is appended to. The two are joined
    // before translatedFormat gets them, so an edit here changes all three format strings.
    const QString start = QStringLiteral(" Start it to see each image, container, volume and the build "
                                         "cache, with which ones no container uses.");
    switch (storage) {
    // Leaves the switch for the return at the end, which therefore also serves any value outside
    // the enum.
    case Storage::virtualDisk:
        break;
    case Storage::folder:
        return translatedFormat(QStringLiteral("Everything Docker stores lives in one %@ data folder, in "
                                               "layers that only Docker itself can tell apart.") +
                                    start,
                                {Bytes::format(size)});
    case Storage::both:
        return translatedFormat(
            QStringLiteral("Everything Docker stores lives inside its virtual disk and its "
                           "data folder, %@ together, whose content only Docker itself can "
                           "list.") +
                start,
            {Bytes::format(size)});
    }
    return translatedFormat(
        QStringLiteral("Everything Docker stores lives inside one %@ virtual disk, so its "
                       "content can only be listed by Docker itself.") +
            start,
        {Bytes::format(size)});
}

// The storage matters only for the keep verdict; the safe and review bullets return the same text
// for all three cases.
Bullet bullet(Verdict verdict, Storage storage) {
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
    // For `folder` the sentence begins "Deleting the data folder itself resets Docker".
    const QString what = storage == Storage::virtualDisk ? QStringLiteral("the disk file")
                         : storage == Storage::folder    ? QStringLiteral("the data folder")
                                                         : QStringLiteral("the disk file or the data folder");
    return {Verdict::keep, QStringLiteral("lock.circle.fill"), Tone::blue,
            QStringLiteral("Deleting ") + what +
                QStringLiteral(" itself resets Docker: every image and volume is lost.")};
}

QList<Bullet> bullets(Storage storage) {
    return {bullet(Verdict::safe, storage), bullet(Verdict::review, storage), bullet(Verdict::keep, storage)};
}

StartButton startButton(bool startingDocker) {
    // Busy and disabled go together: a disabled button emits no clicks, so a second start cannot
    // be asked for from here while the first is pending.
    if (startingDocker) return {translated(QStringLiteral("Waiting for Docker…")), {}, true, false};
    return {translated(QStringLiteral("Start Docker")), QStringLiteral("play.fill"), false, true};
}

} // namespace DockerOfflineText
