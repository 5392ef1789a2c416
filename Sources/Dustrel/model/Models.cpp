/*
 * Implements the behaviour of the model records: enum words and labels, the folder tree's paths,
 * and the rules on projects and cleanup entries. In the tree, a node either owns its full path or
 * derives it from its parent, so nodes leaving a child list receive their own path before the
 * parent link can go stale. Labels pass through translated() on each call, while raw words stay
 * fixed.
 */
#include "model/Models.h"

#include "model/Localization.h"
#include "platform/Clock.h"

#include <QSet>
#include <algorithm>

// ---------------------------------------------------------------- Category

namespace {
struct CategoryRow {
    Category value;
    const char* raw;
    const char* label;
    quint32 rgb;
};
// Rows must stand in the order of the Category enum, because row() uses the enum value as the
// index: Category::ai is 4 and finds the fifth row.
constexpr CategoryRow categoryRows[] = {
    {Category::media, "media", "Media & docs", 0xF97316},
    {Category::other, "other", "Tools & other", 0x9CA3AF},
    {Category::code, "code", "Code projects", 0x7C6FF0},
    {Category::sdks, "sdks", "iOS & Android", 0x22A6E0},
    {Category::ai, "ai", "AI models", 0xEC4899},
    {Category::packages, "packages", "Package caches", 0x3B82F6},
    {Category::containers, "containers", "Containers & VMs", 0x14B8A6},
};
const CategoryRow& row(Category c) {
    return categoryRows[static_cast<int>(c)];
}
} // namespace

// Kept by hand: a category added to the enum needs an entry here as well as a row above.
const QList<Category>& CategoryInfo::allCases() {
    static const QList<Category> all = {Category::media,     Category::other, Category::code,
                                        Category::sdks,      Category::ai,    Category::packages,
                                        Category::containers};
    return all;
}

QString CategoryInfo::rawValue(Category c) {
    return QString::fromLatin1(row(c).raw);
}

// The match is exact and case-sensitive, so "AI" finds nothing while "ai" does.
std::optional<Category> CategoryInfo::fromRaw(const QString& word) {
    for (const auto& r : categoryRows)
        if (word == QLatin1String(r.raw)) return r.value;
    return std::nullopt;
}

QString CategoryInfo::label(Category c) {
    return translated(QString::fromUtf8(row(c).label));
}

Color CategoryInfo::color(Category c) {
    return Color{row(c).rgb};
}

// ---------------------------------------------------------------- Safety

QString SafetyInfo::rawValue(Safety s) {
    return s == Safety::safe ? QStringLiteral("safe") : QStringLiteral("review");
}

std::optional<Safety> SafetyInfo::fromRaw(const QString& word) {
    if (word == QLatin1String("safe")) return Safety::safe;
    if (word == QLatin1String("review")) return Safety::review;
    return std::nullopt;
}

QString SafetyInfo::label(Safety s) {
    return translated(s == Safety::safe ? QStringLiteral("Safe to remove") : QStringLiteral("Review first"));
}

// ---------------------------------------------------------------- Verdict

const QList<Verdict>& VerdictInfo::allCases() {
    static const QList<Verdict> all = {Verdict::safe, Verdict::review, Verdict::keep};
    return all;
}

int VerdictInfo::rawValue(Verdict v) {
    return static_cast<int>(v);
}

std::optional<Verdict> VerdictInfo::fromRaw(int value) {
    // Guards the cast below; a further verdict would need this upper bound raised.
    if (value < 0 || value > 2) return std::nullopt;
    return static_cast<Verdict>(value);
}

QString VerdictInfo::label(Verdict v) {
    switch (v) {
    case Verdict::safe:
        return translated(QStringLiteral("Safe to remove"));
    case Verdict::review:
        return translated(QStringLiteral("Check first"));
    case Verdict::keep:
        return translated(QStringLiteral("Keep"));
    }
    return {};
}

// ---------------------------------------------------------------- Brand

size_t qHash(const Brand& b, size_t seed) {
    // Mixes in the same fields that operator== compares, so equal brands get equal hashes. A field
    // added to Brand is compared automatically but has to be added here by hand.
    QtPrivate::QHashCombine combine;
    seed = combine(seed, b.name);
    seed = combine(seed, b.monogram);
    seed = combine(seed, b.color.rgb);
    seed = combine(seed, b.bundleIDs.size());
    for (const auto& id : b.bundleIDs)
        seed = combine(seed, id);
    // Tells an absent symbol from a present but empty one.
    seed = combine(seed, b.symbol.has_value());
    if (b.symbol) seed = combine(seed, *b.symbol);
    return seed;
}

// ---------------------------------------------------------------- FolderNode

FolderNode::FolderNode(const QString& path, const QString& name, qint64 size, bool isFile)
    : link(owning(new QString(path))), name(tailOf(*ownPath(), name)), size(size), isFile(isFile) {}

// The parent must not be null, since path() climbs links until it meets a node that owns its path.
// Node alignment keeps the pointer's low bit clear, which marks the link as a parent.
FolderNode::FolderNode(const FolderNode* parent, QString name, qint64 size, bool isFile)
    : link(reinterpret_cast<quintptr>(parent)), name(std::move(name)), size(size), isFile(isFile) {}

// The order matters: clear() may ask this node for its path, so the children go before the owned
// string is deleted.
FolderNode::~FolderNode() {
    // The children that go with this node still find their path through it.
    children.clear();
    delete ownPath();
}

void FolderChildren::Handover::release(const FolderNodePtr& node) {
    // Held by the list alone, the node goes with it and needs no path.
    if (node.use_count() == 1) return;
    // Null for a node that already owns its path, which then needs nothing.
    const FolderNode* from = node->parent();
    if (!from) return;
    // Siblings share a parent, so its path is built for the first one and reused for the rest.
    if (from != parent) {
        parent = from;
        parentPath = from->path();
    }
    node->link = FolderNode::owning(new QString(parentPath + QLatin1Char('/') + node->name));
}

void FolderChildren::clear() {
    // Paths are handed over while the list still holds its nodes; only then are its references
    // dropped.
    Handover handover;
    for (const FolderNodePtr& node : std::as_const(nodes))
        handover.release(node);
    nodes.clear();
}

FolderChildren& FolderChildren::operator=(List next) {
    // An old list without nodes has nothing to hand over, so the set is not built.
    if (!nodes.isEmpty()) {
        QSet<const FolderNode*> kept;
        kept.reserve(next.size());
        for (const FolderNodePtr& node : std::as_const(next))
            kept.insert(node.get());
        Handover handover;
        for (const FolderNodePtr& node : std::as_const(nodes))
            if (!kept.contains(node.get())) handover.release(node);
    }
    nodes = std::move(next);
    return *this;
}

// Climbs twice: first to add up the length, then to fill one buffer from its end. With "/home/u"
// owned at the top and "a", "b" below, 7 + 4 characters give "/home/u/a/b".
QString FolderNode::path() const {
    qsizetype length = 0;
    const FolderNode* top = this;
    for (; !top->ownPath(); top = top->parent())
        length += 1 + top->name.size();
    const QString& start = *top->ownPath();
    if (top == this) return start;
    QString out(start.size() + length, Qt::Uninitialized);
    QChar* end = out.data() + out.size();
    for (const FolderNode* n = this; n != top; n = n->parent()) {
        end -= n->name.size();
        std::copy(n->name.cbegin(), n->name.cend(), end);
        *--end = QLatin1Char('/');
    }
    std::copy(start.cbegin(), start.cend(), out.data());
    return out;
}

FolderNodePtr FolderNode::childToward(const QString& target) const {
    const QString here = path();
    // Where a child's name would stand in `target` if the child's path is "here/name".
    const bool below =
        target.size() > here.size() + 1 && target.startsWith(here) && target[here.size()] == u'/';
    // With this node at "/home/u" and the target "/home/u/docs/a", rest is "docs/a". Child "docs"
    // matches, but "doc" doesn't, as the next character is not "/".
    const QStringView rest = below ? QStringView(target).sliced(here.size() + 1) : QStringView();
    for (const FolderNodePtr& child : children) {
        if (child->parent() == this && !child->name.isEmpty()) {
            if (rest.startsWith(child->name) &&
                (rest.size() == child->name.size() || rest[child->name.size()] == u'/'))
                return child;
            continue;
        }
        // A child with its own path may lie anywhere, so its full path is compared.
        const QString own = child->path();
        if (target == own ||
            (target.size() > own.size() && target.startsWith(own) && target[own.size()] == u'/'))
            return child;
    }
    return nullptr;
}

// For "/home/u/docs" and "docs", start is 8 and the character at 7 is "/", so the name can share
// the buffer. Otherwise the name is returned as given. The constructor passes the stored path, so
// link must be declared before name.
QString FolderNode::tailOf(const QString& path, const QString& name) {
    const qsizetype start = path.size() - name.size();
    if (name.isEmpty() || start < 1 || path[start - 1] != u'/' || QStringView(path).sliced(start) != name)
        return name;
    // A tail keeps the path's terminating zero, so the view is a complete string;
    // writing to it detaches as to any shared string.
    QString::DataPointer view = path.data_ptr();
    view.ptr += start;
    view.size = name.size();
    return QString(std::move(view));
}

// ---------------------------------------------------------------- ProjectInfo

Verdict ProjectInfo::verdict() const {
    const bool aiTouched = !aiTools.isEmpty() || aiCommits > 0;
    // More than 10 means 11 commits qualify and 10 don't; a missing remote or unknown count also
    // fails. An established project gets review even when AI tools touched it.
    const bool established = remote.has_value() && commits.has_value() && *commits > 10;
    if (established) return Verdict::review;
    return aiTouched ? Verdict::safe : Verdict::keep;
}

// ---------------------------------------------------------------- CleanupEntry

bool CleanupEntry::idle(int days) const {
    const OptDate& when = lastUsed ? lastUsed : created;
    // Without either date the age is unknown, and the entry doesn't count as idle.
    if (!when) return false;
    const qint64 elapsedMs = when->msecsTo(Clock::now());
    // The product must be 64-bit: 25 days are already 2,160,000,000 ms, more than a 32-bit int
    // holds.
    return elapsedMs >= qint64(days) * 86'400'000;
}

CleanupEntry CleanupEntry::shrunk(qint64 newSize) const {
    // Starts from defaults, so a field added to CleanupEntry is dropped unless copied here. Path
    // and label are kept, so id() stays the same.
    CleanupEntry smaller;
    smaller.path = path;
    smaller.label = label;
    smaller.detail = detail;
    smaller.command = command;
    smaller.trashed = trashed;
    smaller.size = newSize;
    return smaller;
}

// ---------------------------------------------------------------- CleanupItem

bool CleanupItem::removesPaths() const {
    if (command) return false;
    // An entry without a command counts as a path removal, so an item with no entries and no
    // command gives true.
    for (const auto& e : entries)
        if (e.command && !e.command->startsWith(QLatin1String("rm -rf"))) return false;
    return true;
}

CleanupItem CleanupItem::only(const QList<CleanupEntry>& picked) const {
    CleanupItem copy = *this;
    QList<CleanupEntry> kept;
    QStringList ids;
    qint64 total = 0;
    for (const auto& e : picked) {
        if (e.blocked) continue;
        kept.append(e);
        ids.append(e.id());
        total += e.size;
    }
    // Item "x" with picks "/a" and "/b" becomes "x#/a|/b", so different selections get different
    // ids. If every pick is blocked, the id ends in "#" and the size is 0.
    copy.id = id + QLatin1Char('#') + ids.join(QLatin1Char('|'));
    copy.entries = kept;
    copy.size = total;
    // The command acts for the whole item, so it must not travel with a narrowed copy.
    copy.command.reset();
    return copy;
}
