/*
 * Keeps the user's place in the folder tree and answers which cleanup items to list, select and
 * highlight. The trail holds the steps below the result's root, so opening a folder appends to it
 * and going back cuts it short. The item lists are built anew from the current result on every
 * call, and are empty without one. The selection stores ids, which are matched against that result
 * when items or bytes are asked for. Methods that change state assert the main thread and emit a
 * signal afterwards.
 */
#include "app/AppModel.h"

#include "platform/Clock.h"

#include <QCollator>
#include <algorithm>

namespace {

// Whole days from `date` to now, truncated toward zero.
qint64 wholeDaysSince(const QDateTime& date) {
    // Integer division: 47 hours ago gives 1, and a date less than a day ahead gives 0.
    return date.secsTo(Clock::now()) / 86'400;
}

bool isLikelyPrototype(const std::optional<ProjectInfo>& facts) {
    if (!facts) return false;
    const bool agentsTouched = !facts->aiTools.isEmpty() || facts->aiCommits > 0;
    // An unknown commit count, or exactly 10 commits, does not count as shared history, even with
    // a remote.
    const bool sharedHistory = facts->remote && facts->commits && *facts->commits > 10;
    return agentsTouched && !sharedHistory;
}

} // namespace

FolderNodePtr AppModel::currentNode() const {
    if (!trail_.isEmpty()) return trail_.last();
    return result_ ? result_->root : FolderNodePtr();
}

// Searches only from the current node downwards. Steps are gathered apart, so a target that cannot
// be reached leaves the trail untouched.
void AppModel::open(const FolderNodePtr& target) {
    assertMainThread();
    if (!target || target->children.isEmpty()) return;
    FolderNodePtr node = currentNode();
    if (!node) return;
    Trail steps;
    // Compared by path as well as by identity: a node kept from the tree of an
    // earlier scan still opens its counterpart in the current tree.
    const QString wanted = target->path();
    while (node != target && node->path() != wanted) {
        const FolderNodePtr next = node->childToward(wanted);
        if (!next) return;
        steps.append(next);
        node = next;
    }
    // The target is already the current node, so there is nothing to announce.
    if (steps.isEmpty()) return;
    trail_.append(steps);
    emit trailChanged();
}

void AppModel::popTo(int depth) {
    assertMainThread();
    if (depth < 0) depth = 0;
    // The depth is the number of steps kept: with three steps, 1 keeps the first and 0 returns to
    // the root.
    if (depth >= trail_.size()) return;
    trail_.resize(depth);
    emit trailChanged();
}

QList<CleanupItem> AppModel::safeItems() const {
    QList<CleanupItem> list;
    if (!result_) return list;
    for (const auto& item : result_->items)
        if (item.safety == Safety::safe && item.size > 0) list.append(item);
    return list;
}

QList<CleanupItem> AppModel::reviewItems() const {
    QList<CleanupItem> list;
    if (!result_) return list;
    for (const auto& item : result_->items)
        if (item.safety == Safety::review && item.size > 0) list.append(item);
    return list;
}

// Unlike reviewItems(), this keeps items of size zero and leaves out projects.
QList<CleanupItem> AppModel::otherReviewItems() const {
    QList<CleanupItem> list;
    if (!result_) return list;
    for (const auto& item : result_->items)
        if (item.safety == Safety::review && !item.isProject) list.append(item);
    return list;
}

QList<CleanupItem> AppModel::projectItems() const {
    QList<CleanupItem> list;
    if (!result_) return list;
    for (const auto& item : result_->items) {
        if (!item.isProject) continue;
        bool passes = true;
        switch (projectFilter_) {
        case ProjectFilter::all:
            break;
        case ProjectFilter::idle:
            // A project without a date counts as touched today, so it passes only when idleDays_
            // is 0 or less.
            passes = (item.lastTouched ? wholeDaysSince(*item.lastTouched) : 0) >= idleDays_;
            break;
        case ProjectFilter::prototypes:
            passes = isLikelyPrototype(item.project);
            break;
        case ProjectFilter::withDeps:
            passes = item.size > 0;
            break;
        }
        if (passes) list.append(item);
    }
    // The sorts are stable, so equal items keep the order they have in the result.
    switch (projectSort_) {
    case ProjectSort::size:
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return a.size > b.size; });
        break;
    case ProjectSort::projectSize:
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a.projectSize.value_or(0) > b.projectSize.value_or(0);
        });
        break;
    case ProjectSort::idle:
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            // Undated projects come first, then the longest untouched. Two undated ones compare
            // equal, as the sort's strict ordering requires.
            if (!a.lastTouched) return bool(b.lastTouched);
            return b.lastTouched && *a.lastTouched < *b.lastTouched;
        });
        break;
    case ProjectSort::name: {
        QCollator collator;
        // Digits compare as numbers, so "app 2" comes before "app 10".
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
            return collator.compare(a.title, b.title) < 0;
        });
        break;
    }
    }
    return list;
}

QList<CleanupItem> AppModel::selectedItems() const {
    QList<CleanupItem> list;
    if (!result_) return list;
    for (const auto& item : result_->items)
        if (selection_.contains(item.id)) list.append(item);
    return list;
}

qint64 AppModel::selectedBytes() const {
    qint64 total = 0;
    for (const auto& item : selectedItems())
        total += item.size;
    return total;
}

void AppModel::toggle(const CleanupItem& item) {
    assertMainThread();
    // A failed removal means the id was not selected, so it is added.
    if (!selection_.remove(item.id)) selection_.insert(item.id);
    emit selectionChanged();
}

void AppModel::selectIdleProjects(qint64 days) {
    assertMainThread();
    if (!result_) return;
    bool changed = false;
    for (const auto& item : result_->items) {
        if (!item.isProject || item.size <= 0) continue;
        // Undated projects are picked only for 0 days or less, in step with the idle filter.
        const bool idle = item.lastTouched ? wholeDaysSince(*item.lastTouched) >= days : days <= 0;
        if (idle && !selection_.contains(item.id)) {
            selection_.insert(item.id);
            changed = true;
        }
    }
    if (changed) emit selectionChanged();
}

// Replaces the whole selection, so projects or review items picked earlier drop out unless they
// are safe items too.
void AppModel::selectSafe() {
    assertMainThread();
    Selection ids;
    for (const auto& item : safeItems())
        ids.insert(item.id);
    selection_ = ids;
    emit selectionChanged();
}

void AppModel::setHighlight(const QString& owner, const QList<CleanupItem>& items, Color color) {
    assertMainThread();
    QList<CleanupItem> marked;
    for (const auto& item : items)
        if (!isManualStep(item)) marked.append(item);
    // With nothing left to mark, the highlight is cleared, even one set by another owner.
    if (marked.isEmpty())
        highlight_.reset();
    else
        highlight_ = Highlight(owner, marked, color);
    emit highlightChanged();
}

void AppModel::clearHighlight(const QString& owner) {
    assertMainThread();
    // A late call from an earlier owner must not wipe the highlight another has set since.
    if (!highlight_ || highlight_->owner != owner) return;
    highlight_.reset();
    emit highlightChanged();
}
