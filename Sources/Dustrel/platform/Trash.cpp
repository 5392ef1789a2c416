#include "platform/Trash.h"

Shell::RunResult Trash::moveToTrash(const QString& path) {
    return {false, QStringLiteral("Moving to the Trash is not available: ") + path};
}
