#pragma once

// Stand-ins for outside programs in tests: executable scripts on a temporary
// folder, and scoped replacements of the Shell seams that undo themselves.

#include "model/Shell.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <functional>

namespace ProcessFakes {

// Writes an executable file at `path` holding `body` (a script with its own
// "#!" line); true on success.
inline bool writeExecutable(const QString& path, const QByteArray& body) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    if (file.write(body) != body.size()) return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Replaces Shell::run for the life of the object and records every call.
class ScopedRunner {
public:
    struct Call {
        QString executable;
        QStringList arguments;
        double timeout = 0;
        QStringList environment;
    };
    explicit ScopedRunner(Shell::Runner answer) {
        Shell::setRunner([this, answer = std::move(answer)](const QString& executable,
                                                            const QStringList& arguments, double timeout,
                                                            const QStringList& environment) {
            {
                QMutexLocker lock(&callsLock);
                callList.append({executable, arguments, timeout, environment});
            }
            return answer(executable, arguments, timeout, environment);
        });
    }
    ~ScopedRunner() { Shell::setRunner({}); }
    ScopedRunner(const ScopedRunner&) = delete;
    ScopedRunner& operator=(const ScopedRunner&) = delete;

    // Every call so far, in the order the calls arrived (from any thread).
    QList<Call> calls() const {
        QMutexLocker lock(&callsLock);
        return callList;
    }

private:
    mutable QMutex callsLock;
    QList<Call> callList;
};

// Replaces one of the Shell path seams for the life of the object.
template <void (*set)(std::optional<QString>)> class ScopedPath {
public:
    explicit ScopedPath(const QString& path) { set(path); }
    ~ScopedPath() { set(std::nullopt); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;
};
// A folder in place of Shell::toolPath.
using ScopedToolPath = ScopedPath<Shell::setToolPathForTesting>;
// A program in place of Shell::xcrunPath.
using ScopedXcrunPath = ScopedPath<Shell::setXcrunPathForTesting>;

} // namespace ProcessFakes
