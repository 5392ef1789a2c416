#include "model/Models.h"
#include "model/RulesSelection.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// Rules.lock and Rules.loaded: the active catalogue, loaded on first use.
QMutex& lock() {
    static QMutex mutex;
    return mutex;
}

std::optional<Rules>& loaded() {
    static std::optional<Rules> record;
    return record;
}

} // namespace

Rules Rules::current() {
    QMutexLocker locker(&lock());
    // The first load runs under the lock so concurrent first readers wait for it.
    if (!loaded()) loaded() = loadBest();
    return *loaded();
}

Rules Rules::loadBest() {
    return RulesSelection::choose(RulesSelection::processInputs());
}

void Rules::reload() {
    // Readers keep the old record while the new one is chosen.
    Rules fresh = loadBest();
    QMutexLocker locker(&lock());
    loaded() = std::move(fresh);
}
