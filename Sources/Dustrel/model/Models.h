#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

using Date = QDateTime;
using OptDate = std::optional<QDateTime>;

struct DynamicColor; // model/Theme.h

// An opaque sRGB colour; components are the hexadecimal bytes divided by 255.
struct Color {
    quint32 rgb = 0; // 0xRRGGBB
    // A colour with a light and a dark value, resolved by the appearance (model/Theme.h).
    static DynamicColor dynamic(quint32 light, quint32 dark);
    double red() const { return ((rgb >> 16) & 0xFF) / 255.0; }
    double green() const { return ((rgb >> 8) & 0xFF) / 255.0; }
    double blue() const { return (rgb & 0xFF) / 255.0; }
    friend bool operator==(const Color&, const Color&) = default;
};

// ---------------------------------------------------------------- Category

enum class Category { media, other, code, sdks, ai, packages, containers };

namespace CategoryInfo {
const QList<Category>& allCases();
QString rawValue(Category c);
std::optional<Category> fromRaw(const QString& word);
QString label(Category c);
Color color(Category c);
} // namespace CategoryInfo

// ---------------------------------------------------------------- Safety

enum class Safety { safe, review };

namespace SafetyInfo {
QString rawValue(Safety s);
std::optional<Safety> fromRaw(const QString& word);
QString label(Safety s);
} // namespace SafetyInfo

// ---------------------------------------------------------------- Verdict

enum class Verdict { safe = 0, review = 1, keep = 2 };

namespace VerdictInfo {
const QList<Verdict>& allCases();
int rawValue(Verdict v);
std::optional<Verdict> fromRaw(int value);
QString label(Verdict v);
} // namespace VerdictInfo

// ---------------------------------------------------------------- Breakdown

struct Breakdown {
    enum Kind {
        children,
        none,
        simulators,
        docker,
        androidAVDs,
        androidSDK,
        largeFiles,
        gitHistory,
        gitTempPacks
    };
    Kind kind = none;
    int depth = 0; // only for children

    static Breakdown makeChildren(int depth) { return {children, depth}; }
    static Breakdown of(Kind k) { return {k, 0}; }
    bool isChildren() const { return kind == children; }
    friend bool operator==(const Breakdown&, const Breakdown&) = default;
};

// ---------------------------------------------------------------- ToolCommand

struct ToolCommand {
    std::optional<QString> tool;
    QString run;
    std::optional<QString> fallback;

    // No tool and a run starting with "echo" marks a step the user takes by hand.
    bool isManual() const { return !tool && run.startsWith(QLatin1String("echo")); }
    friend bool operator==(const ToolCommand&, const ToolCommand&) = default;
};

// ---------------------------------------------------------------- Brand

struct Brand {
    QString name;
    QString monogram;
    Color color;
    QStringList bundleIDs;
    std::optional<QString> symbol;

    friend bool operator==(const Brand&, const Brand&) = default;
};
size_t qHash(const Brand& brand, size_t seed = 0);

// ---------------------------------------------------------------- FolderNode

class FolderNode;
using FolderNodePtr = std::shared_ptr<FolderNode>;

// A node's optional brand, held by reference: a tree has hundreds of thousands
// of nodes and a handful of brands, so a node keeps one pointer, not a copy.
class NodeBrand {
public:
    NodeBrand() = default;
    NodeBrand(std::nullopt_t) {}
    NodeBrand(const Brand& brand) : box(new Box{{}, brand}) {}
    NodeBrand(const std::optional<Brand>& brand) {
        if (brand) box = new Box{{}, *brand};
    }

    bool has_value() const { return box.data() != nullptr; }
    explicit operator bool() const { return has_value(); }
    const Brand& operator*() const { return box->value; }
    const Brand* operator->() const { return &box->value; }
    const Brand& value() const { return box->value; }
    void reset() { box.reset(); }
    operator std::optional<Brand>() const { return box ? std::optional(box->value) : std::nullopt; }

    friend bool operator==(const NodeBrand& a, const NodeBrand& b) {
        return a.box == b.box || (a.box && b.box && a.box->value == b.box->value);
    }
    friend bool operator==(const NodeBrand& a, const std::optional<Brand>& b) {
        return a.box ? b && a.box->value == *b : !b;
    }
    friend bool operator==(const NodeBrand& a, const Brand& b) { return a.box && a.box->value == b; }

private:
    struct Box : QSharedData {
        Brand value;
    };
    QExplicitlySharedDataPointer<Box> box;
};

// The children of a folder node, in order. A node whose path is made from its
// parent's finds that parent through a plain link, which stays sound only while
// the parent lists the node (a parent that goes away first hands its path on to
// the children it lists). So every way out of the list gives a node that is
// still held elsewhere (by a view, by the explorer's trail) a path of its own,
// and the list is changed only here.
class FolderChildren {
public:
    using List = QList<FolderNodePtr>;

    FolderChildren() = default;
    FolderChildren(const FolderChildren&) = delete;
    FolderChildren& operator=(const FolderChildren&) = delete;
    // The nodes of the old list that `next` does not hold leave the list.
    FolderChildren& operator=(List next);

    operator const List&() const { return nodes; }
    List::const_iterator begin() const { return nodes.cbegin(); }
    List::const_iterator end() const { return nodes.cend(); }
    List::const_iterator cbegin() const { return nodes.cbegin(); }
    List::const_iterator cend() const { return nodes.cend(); }
    qsizetype size() const { return nodes.size(); }
    qsizetype capacity() const { return nodes.capacity(); }
    bool isEmpty() const { return nodes.isEmpty(); }
    const FolderNodePtr& at(qsizetype i) const { return nodes.at(i); }
    const FolderNodePtr& operator[](qsizetype i) const { return nodes.at(i); }
    const FolderNodePtr& first() const { return nodes.first(); }
    const FolderNodePtr& last() const { return nodes.last(); }
    List first(qsizetype n) const { return nodes.first(n); }
    const FolderNodePtr& constLast() const { return nodes.constLast(); }
    bool contains(const FolderNodePtr& node) const { return nodes.contains(node); }

    void append(FolderNodePtr node) { nodes.append(std::move(node)); }
    void reserve(qsizetype n) { nodes.reserve(n); }
    void squeeze() { nodes.squeeze(); }
    // A new order of the same nodes.
    template <typename Less> void sort(Less less) { std::stable_sort(nodes.begin(), nodes.end(), less); }

    void clear();
    qsizetype removeAll(const FolderNodePtr& node) {
        return removeIf([&](const FolderNodePtr& n) { return n == node; });
    }
    template <typename Predicate> qsizetype removeIf(Predicate leaves) {
        Handover handover;
        return nodes.removeIf([&](const FolderNodePtr& n) {
            if (!leaves(n)) return false;
            handover.release(n);
            return true;
        });
    }

private:
    // Gives the nodes leaving a list their own paths, building each parent's
    // path once.
    struct Handover {
        const FolderNode* parent = nullptr;
        QString parentPath;
        void release(const FolderNodePtr& node);
    };
    List nodes;
};

class FolderNode {
public:
    // A node with a path of its own.
    FolderNode(const QString& path, const QString& name, qint64 size, bool isFile);
    // A node whose path is its parent's path, "/" and its name: a tree of many
    // folders keeps each name once. `parent` must hold the node among its children.
    FolderNode(const FolderNode* parent, QString name, qint64 size, bool isFile);
    ~FolderNode();
    FolderNode(const FolderNode&) = delete;
    FolderNode& operator=(const FolderNode&) = delete;

    static FolderNodePtr make(const QString& path, const QString& name, qint64 size, bool isFile) {
        return std::make_shared<FolderNode>(path, name, size, isFile);
    }
    static FolderNodePtr makeChild(const FolderNode& parent, QString name, qint64 size, bool isFile) {
        return std::make_shared<FolderNode>(&parent, std::move(name), size, isFile);
    }

    QString path() const;
    // The child whose path is `target` or a folder above it; null when no child
    // leads there. Children that take their path from this node are matched by
    // name, so a folder of many children builds no path per child.
    FolderNodePtr childToward(const QString& target) const;

private:
    // The parent of a node whose path is made from its name, or (low bit set) the
    // node's own path. Such a parent always lists the node among its children:
    // a node leaving the list, or a parent going away, gives the node a path of
    // its own when something else still holds it, so no link outlives its parent.
    quintptr link = 0;
    friend class FolderChildren;

public:
    const QString name;
    qint64 size = 0;
    FolderChildren children;
    bool isFile = false;
    bool isSynthetic = false;
    Category category = Category::other;
    std::optional<Safety> safety;
    NodeBrand brand;

    QString id() const { return path(); }

private:
    const QString* ownPath() const {
        return link & 1 ? reinterpret_cast<const QString*>(link & ~quintptr(1)) : nullptr;
    }
    const FolderNode* parent() const {
        return link & 1 ? nullptr : reinterpret_cast<const FolderNode*>(link);
    }
    static quintptr owning(const QString* path) { return reinterpret_cast<quintptr>(path) | 1; }
    // The name as a view of the end of the path when it is the path's last
    // component, so that the two share one buffer.
    static QString tailOf(const QString& path, const QString& name);
};

// ---------------------------------------------------------------- ScanProgress

struct ScanProgress {
    qint64 files = 0;
    qint64 bytes = 0;
    QString current;
};

// ---------------------------------------------------------------- ProjectInfo

struct ProjectInfo {
    // Whether git could tell the facts of a repository.
    enum class GitFacts : quint8 {
        known,      // git answered, or the folder is no repository
        failed,     // git ran but gave no answer (refused the folder, damaged, too slow)
        gitMissing, // no git program on the search path
    };

    QStringList aiTools;
    bool isGit = false;
    std::optional<int> commits;
    int aiCommits = 0;
    std::optional<QString> remote;
    int uncommitted = 0;
    std::optional<int> unpushed;
    OptDate firstCommit;
    OptDate lastCommit;
    // Unless `known`, the git fields above keep their defaults and mean nothing:
    // the remote, the changes and the unpushed commits are unknown, not absent or 0.
    GitFacts gitFacts = GitFacts::known;

    // False for a repository whose git facts are unknown.
    bool gitKnown() const { return gitFacts == GitFacts::known; }
    Verdict verdict() const;
};

// ---------------------------------------------------------------- TrashedFile

// What the scan saw of a file in the Trash: where its ".trashinfo" record lies,
// the record's DeletionDate as written there (empty when it had none), the
// file's device and inode, and when the scan began. The file goes only while
// all still hold and nothing in it changed since the scan began.
struct TrashedFile {
    QString info;
    QString deletionDate;
    quint64 device = 0;
    quint64 inode = 0;
    QDateTime scanBegan;
    friend bool operator==(const TrashedFile&, const TrashedFile&) = default;
};

// ---------------------------------------------------------------- CleanupEntry

struct CleanupEntry {
    QString path;
    std::optional<QString> label;
    qint64 size = 0;
    std::optional<QString> detail;
    std::optional<QString> command;
    OptDate created;
    OptDate lastUsed;
    QStringList tags;
    std::optional<QString> blocked;
    std::optional<Verdict> verdict;
    std::optional<QString> reason;
    // A file in the Trash: its record and the deletion date the scan read there.
    std::optional<TrashedFile> trashed;

    // Path followed directly by the label, no separator.
    QString id() const { return path + label.value_or(QString()); }
    // Idle when lastUsed (else created) lies at least days x 86,400 s before now.
    bool idle(int days) const;
    // The entry after part of it went: the same place and wording at `newSize`,
    // without the dates, tags, block, verdict and reason that told of the whole.
    CleanupEntry shrunk(qint64 newSize) const;
};

// ---------------------------------------------------------------- CleanupItem

struct CleanupItem {
    QString id;
    QString title;
    Brand brand;
    Category category = Category::other;
    Safety safety = Safety::review;
    QString hint;
    QString note;
    QList<CleanupEntry> entries;
    std::optional<ToolCommand> command;
    bool contentsOnly = false;
    bool moveToTrash = false;
    bool needsAdmin = false;
    qint64 size = 0;
    bool isProject = false;
    OptDate created;
    OptDate lastTouched;
    std::optional<QString> projectRoot;
    std::optional<qint64> projectSize;
    std::optional<ProjectInfo> project;
    Breakdown breakdown;

    // True when cleaning only deletes paths (no tool command anywhere but "rm -rf").
    bool removesPaths() const;
    // A copy narrowed to the picked entries that are not blocked.
    CleanupItem only(const QList<CleanupEntry>& picked) const;
};

// ---------------------------------------------------------------- ScanResult

struct ScanResult {
    FolderNodePtr root;
    QList<CleanupItem> items;
    qint64 volumeTotal = 0;
    qint64 volumeFree = 0;
    qint64 scannedBytes = 0;
    QStringList deniedPaths;
    // The objects/info/alternates files below home: whoever has one borrows
    // the objects of the repositories it names.
    QStringList alternates;
    double duration = 0;
    Date date;
    // When the walk began, on the clock of the files' change times
    // (TrashedFiles::scanStart).
    QDateTime began;
};

// ---------------------------------------------------------------- KnownLocation

struct KnownLocation {
    QString id;
    QString title;
    Brand brand;
    Category category = Category::other;
    Safety safety = Safety::review;
    QStringList paths;
    std::optional<QString> hint;
    QString note;
    std::optional<ToolCommand> command;
    bool contentsOnly = false;
    bool excludeKnownChildren = false;
    bool moveToTrash = false;
    Breakdown breakdown;
};

// ---------------------------------------------------------------- Rules

struct AIMarker {
    QString file;
    QString tool;
    friend bool operator==(const AIMarker&, const AIMarker&) = default;
};

struct AILocation {
    QString fragment;
    QString tool;
    friend bool operator==(const AILocation&, const AILocation&) = default;
};

struct RulesSource {
    enum Kind { file, bundled, downloaded, none };
    Kind kind = none;
    QString path; // only for file

    static RulesSource makeFile(const QString& p) { return {file, p}; }
    static RulesSource of(Kind k) { return {k, QString()}; }
    // The path as given for a file; "bundled", "downloaded" or "none" otherwise.
    QString description() const;
    friend bool operator==(const RulesSource&, const RulesSource&) = default;
};

// The active catalogue. Loading, validation and selection live in Rules.cpp and
// RulesParser.cpp; this header only holds the record.
struct Rules {
    using Source = RulesSource;

    qint64 version = 0;
    Source source;
    QList<KnownLocation> locations;
    QList<AIMarker> aiMarkers;
    QList<AILocation> aiLocations;
    QHash<QString, Brand> folderBrands;
    QHash<QString, Category> categoryRoots;
    QStringList warnings;

    // The highest catalogue schema this program reads.
    static constexpr int supportedSchema = 1;

    // A catalogue whose schema is newer than `supportedSchema`.
    struct ParseError : std::exception {
        qint64 schema = 0;
        explicit ParseError(qint64 schema);
        // "schema N is newer than this app understands (1)"
        QString description() const;
        const char* what() const noexcept override { return text.constData(); }

    private:
        QByteArray text;
    };

    // The active record, loaded on first use; thread-safe.
    static Rules current();

    // Validates one catalogue document. Throws RulesDecodeError (model/RulesFile.h)
    // when the bytes are no catalogue document and ParseError when the schema is
    // too new; every other fault becomes a warning. Without `bundledData` an
    // untrusted parse compares with the shipped catalogue read from bundledURL().
    static Rules parse(const QByteArray& data, const Source& source, bool trusted,
                       const std::optional<QByteArray>& bundledData = std::nullopt);

    // The breakdown a catalogue word names, or nothing for an unknown word.
    static std::optional<Breakdown> parseBreakdown(const std::optional<QString>& word);

    // Where the shipped catalogue is: the compiled-in resource, else
    // "Resources/rules.json" found walking up from the resolved executable.
    static std::optional<QString> bundledURL();

    // Chooses among the --rules file, the shipped and the downloaded catalogue,
    // writing the "rules: " lines to standard error. Never fails.
    static Rules loadBest();

    // Chooses the catalogue again (outside the lock) and puts it in place; run
    // after a newer downloaded catalogue was installed.
    static void reload();
};
