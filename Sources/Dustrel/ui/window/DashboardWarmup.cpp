/*
 * Loads the home folder icons and formats one relative date, discarding its text, on the first
 * call only.
 */
#include "ui/window/DashboardWarmup.h"

#include "platform/Clock.h"
#include "ui/kit/IconCache.h"
#include "ui/kit/RelativeDate.h"

void DashboardWarmup::prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    IconCache::shared().loadHomeFolderIcons();
    const QDateTime now = Clock::now();
    RelativeDate::text(now, now);
}
