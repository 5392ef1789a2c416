#include "platform/Trash.h"

#include "model/Localization.h"
#include "model/PathUtil.h"
#include "platform/MountTable.h"
#include "platform/ParentFolder.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace {

struct Failure {
    QString text;
};

QString reason(int error) {
    return qt_error_string(error);
}

QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0) return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray join(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// A folder that exists or was just made with mode 0700, is a real folder (no
// link) and belongs to this user.
std::optional<Failure> ensureOwnFolder(const QByteArray& path) {
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return Failure{translatedFormat(QStringLiteral("Couldn't create the Trash folder %@: %@"),
                                        {PathUtil::decodeName(path), reason(errno)})};
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return Failure{translatedFormat(QStringLiteral("The Trash folder %@ is not a folder of yours."),
                                        {PathUtil::decodeName(path)})};
    return std::nullopt;
}

// Makes every missing folder of `path` (mode 0700), like mkdir -p.
std::optional<Failure> ensureFolders(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return std::nullopt;
        return Failure{translatedFormat(QStringLiteral("Couldn't create the Trash folder %@: %@"),
                                        {PathUtil::decodeName(path), reason(ENOTDIR)})};
    }
    const QByteArray parent = parentOf(path);
    if (parent != path)
        if (auto failed = ensureFolders(parent)) return failed;
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return Failure{translatedFormat(QStringLiteral("Couldn't create the Trash folder %@: %@"),
                                        {PathUtil::decodeName(path), reason(errno)})};
    return std::nullopt;
}

// Where one path goes: the Trash folder (holding files/ and info/) and the
// prefix that "Path=" leaves out (empty: the absolute path is written).
struct Destination {
    QByteArray trash;
    QByteArray topdir;
};

// The highest folder above `start` that lies on device `dev`: the top of the
// volume that holds it.
QByteArray volumeTop(QByteArray start, dev_t dev) {
    while (start != "/") {
        const QByteArray up = parentOf(start);
        struct stat st {};
        if (::stat(up.constData(), &st) != 0 || st.st_dev != dev) break;
        start = up;
    }
    return start;
}

std::variant<Destination, Failure> destinationFor(dev_t dev, const QByteArray& parent) {
    const QByteArray home = PathUtil::encodeName(Trash::homeTrash());
    if (auto failed = ensureFolders(home)) return *failed;
    struct stat st {};
    if (::stat(home.constData(), &st) == 0 && st.st_dev == dev) return Destination{home, QByteArray()};

    const QByteArray top = volumeTop(parent, dev);
    const QByteArray uid = QByteArray::number(::getuid());
    // An administrator's shared ".Trash" counts only when it is a real folder with
    // the sticky bit; otherwise this user's own ".Trash-$uid" is used.
    const QByteArray shared = join(top, ".Trash");
    struct stat sharedInfo {};
    if (::lstat(shared.constData(), &sharedInfo) == 0 && S_ISDIR(sharedInfo.st_mode) &&
        (sharedInfo.st_mode & S_ISVTX)) {
        const QByteArray mine = join(shared, uid);
        if (!ensureOwnFolder(mine)) return Destination{mine, top};
    }
    const QByteArray own = join(top, ".Trash-" + uid);
    if (auto failed = ensureOwnFolder(own)) return *failed;
    return Destination{own, top};
}

// The name part of a Trash entry: the original name, shortened so that the
// record's name stays within the usual 255-byte limit.
QByteArray baseName(const QByteArray& path) {
    QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    if (name.size() > 200) name.truncate(200);
    return name;
}

bool exists(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 || errno != ENOENT;
}

// Renames the name `from` of the folder `dir` without replacing anything at
// `to`; EEXIST when something is there.
int renameNoReplace(int dir, const QByteArray& from, const QByteArray& to) {
    if (::renameat2(dir, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the exclusive rename: look first, the best it allows.
    if (exists(to)) return EEXIST;
    return ::renameat(dir, from.constData(), AT_FDCWD, to.constData()) == 0 ? 0 : errno;
}

bool writeAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// A folder renamed into another folder must itself be writable: the rename
// rewrites its "..". A read-only folder of the user's (a Go module's, 0555) is
// made writable by its owner for the rename alone and gets its mode back
// afterwards, moved or not. The folder is held, so the mode goes back to the
// folder that was changed wherever it is now.
class WritableForRename {
public:
    WritableForRename(int dir, const QByteArray& name, const struct stat& item) {
        if (!S_ISDIR(item.st_mode) || (item.st_mode & S_IWUSR)) return;
        fd = ::openat(dir, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat held {};
        if (fd >= 0 && ::fstat(fd, &held) == 0 && held.st_dev == item.st_dev && held.st_ino == item.st_ino &&
            ::chmod(self().constData(), (item.st_mode & 07777) | S_IWUSR) == 0) {
            mode = item.st_mode & 07777;
            return;
        }
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    WritableForRename(const WritableForRename&) = delete;
    WritableForRename& operator=(const WritableForRename&) = delete;
    ~WritableForRename() {
        if (fd < 0) return;
        ::chmod(self().constData(), mode);
        ::close(fd);
    }

private:
    // fchmod does not take an O_PATH descriptor; its /proc name is the folder itself.
    QByteArray self() const { return "/proc/self/fd/" + QByteArray::number(fd); }
    int fd = -1;
    mode_t mode = 0;
};

} // namespace

QString Trash::homeTrash() {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.startsWith(QLatin1Char('/'))) return data + QStringLiteral("/Trash");
    return PathUtil::home() + QStringLiteral("/.local/share/Trash");
}

QByteArray Trash::infoRecord(const QByteArray& originalPath, const QDateTime& deletedAt) {
    return "[Trash Info]\nPath=" + originalPath.toPercentEncoding("/") +
           "\nDeletionDate=" + deletedAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\n";
}

Shell::RunResult Trash::moveToTrash(const QString& pathText) {
    QByteArray path = PathUtil::encodeName(pathText);
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    if (!path.startsWith('/') || path == "/") return {false, reason(EINVAL)};
    // The folder that holds the name is held from here on: a folder on the way
    // swapped for a link later changes nothing of what moves.
    auto held = ParentFolder::open(pathText, PathUtil::home());
    if (const QString* refused = std::get_if<QString>(&held)) return {false, *refused};
    const ParentFolder& from = std::get<ParentFolder>(held);
    // Moved into a Trash, another volume's files would go when it is emptied.
    // The table is read first: without it (/proc hidden) the held folder's own
    // path cannot be read either, and that is not what stopped the move.
    const std::optional<MountTable> mounts = MountTable::read();
    if (const std::optional<QString> refused = MountTable::unreadable(mounts)) return {false, *refused};
    const std::optional<QString> resolved = from.resolvedPath();
    if (!resolved) return {false, reason(ENOENT)};
    if (const std::optional<QString> refused = MountTable::refusal(mounts, *resolved))
        return {false, *refused};
    struct stat item {};
    if (::fstatat(from.fd(), from.name().constData(), &item, AT_SYMLINK_NOFOLLOW) != 0)
        return {false, reason(errno)};
    // The name lives in its parent folder, so the parent's volume decides the Trash.
    const QByteArray parent = parentOf(path);
    struct stat parentInfo {};
    if (::fstat(from.fd(), &parentInfo) != 0) return {false, reason(errno)};

    const auto chosen = destinationFor(parentInfo.st_dev, parent);
    if (const auto* failed = std::get_if<Failure>(&chosen)) return {false, failed->text};
    const Destination& to = std::get<Destination>(chosen);
    const QByteArray files = join(to.trash, "files");
    const QByteArray info = join(to.trash, "info");
    for (const QByteArray& folder : {files, info})
        if (auto failed = ensureOwnFolder(folder)) return {false, failed->text};

    QByteArray recorded = path;
    if (!to.topdir.isEmpty()) recorded = to.topdir == "/" ? path.mid(1) : path.mid(to.topdir.size() + 1);
    const QByteArray record = infoRecord(recorded, QDateTime::currentDateTime());

    const QByteArray base = baseName(path);
    const WritableForRename writable(from.fd(), from.name(), item);
    for (int attempt = 1; attempt <= 10'000; ++attempt) {
        const QByteArray name = attempt == 1 ? base : base + '.' + QByteArray::number(attempt);
        const QByteArray infoPath = join(info, name + ".trashinfo");
        const QByteArray target = join(files, name);
        // The record claims the name first; whoever holds it, the name is taken.
        const int fd =
            ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {false, reason(errno)};
        }
        const bool written = writeAll(fd, record);
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            const int error = errno;
            ::unlink(infoPath.constData());
            return {false, reason(error)};
        }
        const int error = exists(target) ? EEXIST : renameNoReplace(from.fd(), from.name(), target);
        if (error == 0) return {true, QString()};
        ::unlink(infoPath.constData());
        if (error == EEXIST) continue;
        if (error == EXDEV)
            return {false, translated(QStringLiteral("It lies on another file system than its Trash."))};
        return {false, reason(error)};
    }
    return {false, reason(EEXIST)};
}

QString Trash::shellFunction() {
    // zsh's own stat (zsh/stat) reads device, inode and change time to the
    // nanosecond; `%s` is formatted from local time back to seconds since the
    // epoch, whatever the zone. White space in a record is the ASCII kind in
    // every locale, as the scan reads it.
    return QStringLiteral(R"zsh(# Whether a change time ("seconds nanoseconds", as zstat -F '%s %N' writes it)
# lies before the scan's start ("seconds.nanoseconds").
changed_before() {
  emulate -L zsh
  local -a stamp=(${(s: :)1})
  (( $#stamp == 2 )) || return 1
  (( stamp[1] < ${2%.*} || (stamp[1] == ${2%.*} && 10#$stamp[2] < 10#${2#*.}) ))
}
# Runs a removal of a file in the Trash only while it is the file the scan
# measured: the same device and inode, nothing in it changed since the scan
# began (the kernel sets a file's change time when it is renamed into the
# Trash, and nothing sets it back), and its record the one the scan read.
as_measured_in_trash() {
  emulate -L zsh
  local file=$1 info=$2 measured=$3 device=$4 inode=$5 since=$6 line date= item
  local -a inside
  local -A st
  shift 6
  if ! zmodload -F zsh/stat b:zstat 2>/dev/null; then
    print -r -- "Left alone, zsh cannot read file times here: $file" >&2
    return 1
  fi
  # A file changes when it is renamed into the Trash; a folder also when
  # something is added to it or taken out.
  if ! zstat -L -H st -F '%s %N' $file 2>/dev/null ||
     [[ $st[device] != $device || $st[inode] != $inode ]] ||
     { [[ -L $file || ! -d $file ]] && ! changed_before $st[ctime] $since }; then
    print -r -- "Left alone, it entered the Trash after the scan: $file" >&2
    return 1
  fi
  if [[ -e $info || -L $info ]]; then
    if [[ -f $info && ! -L $info ]]; then
      for line in ${(f)"$(<$info)"}; do
        line=${line//[$' \t\r\v\f']/}
        [[ $line == DeletionDate=* ]] || continue
        date=${line#DeletionDate=}
        break
      done
    fi
    if [[ -z $date || $date != "$measured" ]]; then
      print -r -- "Left alone, its record changed after the scan: $file" >&2
      return 1
    fi
  elif [[ -n $measured ]]; then
    print -r -- "Left alone, its record is gone since the scan: $file" >&2
    return 1
  fi
  inside=($file)
  [[ -d $file && ! -L $file ]] && inside+=($file/**/*(DN))
  for item in $inside; do
    if ! zstat -L -H st -F '%s %N' $item 2>/dev/null || ! changed_before $st[ctime] $since; then
      print -r -- "Left alone, something in it changed after the scan: $item" >&2
      return 1
    fi
    if [[ -d $item && ! -L $item && ! ( -r $item && -x $item ) ]]; then
      print -r -- "Left alone, a folder in it could not be read: $item" >&2
      return 1
    fi
  done
  "$@"
}
# Removes a file of the Trash, a folder with everything in it: a folder in it
# without its owner's permissions gets them first, on its own file system only.
# The record goes once the file is gone, never before.
remove_from_trash() {
  emulate -L zsh
  local file=$1 info=$2
  find $file -xdev -type d ! -perm -u=rwx -exec chmod u+rwx {} + || return
  %1$file || return
  rm -f -- $info
})zsh")
        .arg(Shell::removeCommand());
}

QString Trash::shellRemoval(const QString& path, const TrashedFile& trashed) {
    const QString since = QString::number(trashed.scanBegan.toMSecsSinceEpoch() / 1000) + QLatin1Char('.') +
                          QStringLiteral("%1").arg(trashed.scanBegan.toMSecsSinceEpoch() % 1000 * 1'000'000,
                                                   9, 10, QLatin1Char('0'));
    const QString file = Shell::quote(path);
    const QString info = Shell::quote(trashed.info);
    return QStringLiteral("as_measured_in_trash ") + file + QLatin1Char(' ') + info + QLatin1Char(' ') +
           Shell::quote(trashed.deletionDate) + QLatin1Char(' ') + QString::number(trashed.device) +
           QLatin1Char(' ') + QString::number(trashed.inode) + QLatin1Char(' ') + since + QLatin1Char(' ') +
           MountTable::shellGuard() + QStringLiteral("remove_from_trash ") + file + QLatin1Char(' ') + info;
}
