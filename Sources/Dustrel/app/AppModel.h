#pragma once

#include "app/AppServices.h"
#include "app/AppSuggestion.h"
#include "app/CleanupSession.h"
#include "app/Highlight.h"
#include "app/Inspection.h"
#include "app/MainThreadHandle.h"
#include "app/ProjectChoices.h"
#include "app/TaskMeasure.h"
#include "model/Models.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <optional>

class QTimer;

using OptScanResult = std::optional<ScanResult>;
using Selection = QSet<QString>;
using Trail = QList<FolderNodePtr>;
using OptSession = std::optional<CleanupSession>;
using OptString = std::optional<QString>;
using OptHighlight = std::optional<Highlight>;
using OptDraft = std::optional<AppSuggestionDraft>;
using OptItem = std::optional<CleanupItem>;

// The one observable application model. Every view reads it and calls its
// operations; all of its state lives on the thread that created it (the main
// thread), and background work comes back there before it touches anything.
// A change made in place (an item of `result`, a member of `selection`, an entry
// of `inspections`) emits that property's signal.
class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(OptScanResult result READ result NOTIFY resultChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(ScanProgress progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(Selection selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(Trail trail READ trail WRITE setTrail NOTIFY trailChanged)
    Q_PROPERTY(ColorMode colorMode READ colorMode WRITE setColorMode NOTIFY colorModeChanged)
    Q_PROPERTY(OptDate copiedAt READ copiedAt NOTIFY copiedAtChanged)
    Q_PROPERTY(ProjectSort projectSort READ projectSort WRITE setProjectSort NOTIFY projectSortChanged)
    Q_PROPERTY(bool showProjects READ showProjects WRITE setShowProjects NOTIFY showProjectsChanged)
    Q_PROPERTY(OptSession session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(OptString deleting READ deleting NOTIFY deletingChanged)
    Q_PROPERTY(OptHighlight highlight READ highlight NOTIFY highlightChanged)
    Q_PROPERTY(InspectionMap inspections READ inspections WRITE setInspections NOTIFY inspectionsChanged)
    Q_PROPERTY(OptString detailID READ detailID WRITE setDetailID NOTIFY detailIDChanged)
    Q_PROPERTY(
        ProjectFilter projectFilter READ projectFilter WRITE setProjectFilter NOTIFY projectFilterChanged)
    Q_PROPERTY(bool startingDocker READ startingDocker NOTIFY startingDockerChanged)
    Q_PROPERTY(
        OptDraft suggestionDraft READ suggestionDraft WRITE setSuggestionDraft NOTIFY suggestionDraftChanged)
    Q_PROPERTY(qint64 rulesVersion READ rulesVersion NOTIFY rulesVersionChanged)
    Q_PROPERTY(bool checkingRules READ checkingRules NOTIFY checkingRulesChanged)
    Q_PROPERTY(OptString rulesStatus READ rulesStatus NOTIFY rulesStatusChanged)
    Q_PROPERTY(qint64 idleDays READ idleDays WRITE setIdleDays NOTIFY idleDaysChanged)
    Q_PROPERTY(bool hasFullDiskAccess READ hasFullDiskAccess WRITE setHasFullDiskAccess NOTIFY
                   hasFullDiskAccessChanged)
    Q_PROPERTY(bool limitedMode READ limitedMode WRITE setLimitedMode NOTIFY limitedModeChanged)
    Q_PROPERTY(bool gitMissing READ gitMissing NOTIFY gitMissingChanged)

public:
    explicit AppModel(AppServices services = AppServices::live(), QObject* parent = nullptr);
    ~AppModel() override;

    const AppServices& services() const { return svc; }

    // ------------------------------------------------------------ properties
    const OptScanResult& result() const { return result_; }
    bool isScanning() const { return isScanning_; }
    const ScanProgress& progress() const { return progress_; }
    const Selection& selection() const { return selection_; }
    const Trail& trail() const { return trail_; }
    ColorMode colorMode() const { return colorMode_; }
    const OptDate& copiedAt() const { return copiedAt_; }
    ProjectSort projectSort() const { return projectSort_; }
    bool showProjects() const { return showProjects_; }
    const OptSession& session() const { return session_; }
    const OptString& deleting() const { return deleting_; }
    const OptHighlight& highlight() const { return highlight_; }
    const InspectionMap& inspections() const { return inspections_; }
    const OptString& detailID() const { return detailID_; }
    ProjectFilter projectFilter() const { return projectFilter_; }
    bool startingDocker() const { return startingDocker_; }
    const OptDraft& suggestionDraft() const { return suggestionDraft_; }
    qint64 rulesVersion() const { return rulesVersion_; }
    bool checkingRules() const { return checkingRules_; }
    const OptString& rulesStatus() const { return rulesStatus_; }
    qint64 idleDays() const { return idleDays_; }
    // The longest idle age the settings offer; a stored one beyond it reads as absent.
    static constexpr qint64 longestIdleDays = 730;
    bool hasFullDiskAccess() const { return hasFullDiskAccess_; }
    bool limitedMode() const { return limitedMode_; }
    // True when the last scan's analysis found repositories but no git program
    // on the search path: their git facts are unknown.
    bool gitMissing() const { return gitMissing_; }

    // Writers the views and the rendering modes use.
    void setResult(const OptScanResult& value);
    void setSelection(const Selection& value);
    void setTrail(const Trail& value);
    void setColorMode(ColorMode value);
    void setProjectSort(ProjectSort value);
    void setShowProjects(bool value);
    void setSession(const OptSession& value); // the cleanup sheet closes it with none
    void setInspections(const InspectionMap& value);
    void setDetailID(const OptString& value);
    void setProjectFilter(ProjectFilter value);
    void setSuggestionDraft(const OptDraft& value);
    void setIdleDays(qint64 value); // stored under "idleDays", also when unchanged
    void setHasFullDiskAccess(bool value);
    void setLimitedMode(bool value); // the onboarding screen stores "limitedMode" itself

    // ------------------------------------------------------------ scan life cycle
    bool needsAccessPrompt() const;
    void start();
    void scan();
    // Runs the catalogue monitor until `stopMonitor()` or the model's end: a check
    // now, then one every 86,400 s.
    void monitorRules();
    void stopMonitor();
    void checkRules(bool manually);

    // ------------------------------------------------------------ navigation, lists, selection
    FolderNodePtr currentNode() const;
    void open(const FolderNodePtr& node);
    void popTo(int depth);
    QList<CleanupItem> safeItems() const;
    QList<CleanupItem> reviewItems() const;
    QList<CleanupItem> otherReviewItems() const;
    QList<CleanupItem> projectItems() const;
    QList<CleanupItem> selectedItems() const;
    qint64 selectedBytes() const;
    void toggle(const CleanupItem& item);
    void selectIdleProjects(qint64 days);
    void selectSafe();
    void setHighlight(const QString& owner, const QList<CleanupItem>& items, Color color);
    void clearHighlight(const QString& owner);

    // ------------------------------------------------------------ analysis and inspections
    OptItem detailItem() const;
    std::optional<int> index(const QString& itemID) const;
    void analyzeInBackground();
    void inspect(const CleanupItem& item, bool force = false);
    void startDocker(const CleanupItem& item);
    QList<CleanupEntry> idleEntries(const CleanupItem& item) const;
    qint64 idleBytes(const CleanupItem& item) const;

    // ------------------------------------------------------------ command lines and the script
    static QStringList commandLines(const CleanupItem& item);
    QString script() const;
    // Copies the script and sets `copiedAt`; a change of the model is announced
    // once the copy is no longer recent, so that views showing it redraw.
    void copyScript();
    void saveScript();
    // A copy counts as recent for this long; the announcement comes a little later.
    static constexpr int copyRecentMs = 3000;
    static constexpr int copyRefreshMs = 3100;

    // ------------------------------------------------------------ bookkeeping, deletion, project trash
    void subtract(const QString& path, qint64 size, bool fromItems);
    static bool isProtected(const FolderNode& node);
    void remove(const FolderNodePtr& node, bool permanently); // the "delete" of the explorer
    void trashProject(const CleanupItem& item);

    // ------------------------------------------------------------ cleanup session
    void beginCleanup(const QList<CleanupItem>& items);
    void runCleanup();

signals:
    void resultChanged();
    void isScanningChanged();
    void progressChanged();
    void selectionChanged();
    void trailChanged();
    void colorModeChanged();
    void copiedAtChanged();
    void projectSortChanged();
    void showProjectsChanged();
    void sessionChanged();
    void deletingChanged();
    void highlightChanged();
    void inspectionsChanged();
    void detailIDChanged();
    void projectFilterChanged();
    void startingDockerChanged();
    void suggestionDraftChanged();
    void rulesVersionChanged();
    void checkingRulesChanged();
    void rulesStatusChanged();
    void idleDaysChanged();
    void hasFullDiskAccessChanged();
    void limitedModeChanged();
    void gitMissingChanged();
    // Something changed in place that the property signals do not name (the
    // shared folder nodes after a removal): views redraw everything.
    void modelChanged();

private:
    void finish(const ScanResult& scanned);
    void inspectNow(const CleanupItem& item, std::function<void()> done = {});
    // Corrects the result for a cleaned item by what its places measured before
    // and after the clean.
    void applyCleaned(const CleanupItem& item, quint64 scan, const TaskMeasure& measure);
    void assertMainThread() const;

    AppServices svc;

    OptScanResult result_;
    bool isScanning_ = false;
    ScanProgress progress_;
    Selection selection_;
    Trail trail_;
    ColorMode colorMode_ = ColorMode::category;
    OptDate copiedAt_;
    ProjectSort projectSort_ = ProjectSort::size;
    bool showProjects_ = false;
    OptSession session_;
    OptString deleting_;
    OptHighlight highlight_;
    InspectionMap inspections_;
    OptString detailID_;
    ProjectFilter projectFilter_ = ProjectFilter::all;
    bool startingDocker_ = false;
    OptDraft suggestionDraft_;
    qint64 rulesVersion_ = 0;
    bool checkingRules_ = false;
    OptString rulesStatus_;
    qint64 idleDays_ = 180;
    bool hasFullDiskAccess_ = false;
    bool limitedMode_ = false;
    bool gitMissing_ = false;

    // Counts published scans. Background work remembers the generation it was
    // started for and writes back only while it is still the current one.
    quint64 generation = 0;
    bool monitoring = false;

    // Scan life cycle and analysis
    bool isCurrentScan(quint64 scan) const { return result_ && generation == scan; }
    void noteRulesVersion(); // the active catalogue's version, signalled when it changed
    void monitorCheck(quint64 run);
    void measureProjects(quint64 scan, const QList<CleanupItem>& toInspect);
    void inspectInTurn(quint64 scan, const QList<CleanupItem>& toInspect, qsizetype next);
    void applyOutcome(const CleanupItem& item, const Inspector::Outcome& outcome);
    MainThreadHandle mainThread{this}; // how background work reaches this object
    QTimer* monitorTimer = nullptr;
    quint64 monitorRun = 0; // the monitor started last; an older one's checks end quietly

    // Cleanup and bookkeeping
    // Where removed bytes went: off the disk, or into the Trash, which a Trash in
    // the home folder keeps in the scanned total.
    enum class Gone { deleted, trashed };
    // Lowers the folder tree and the scanned total by `size` for a removed path;
    // with `keepFolder` the folder at `path` stays (its contents went) and only
    // loses its children. Bytes moved to the home Trash are added to its folder
    // instead. The explorer's trail follows the tree; no other notification.
    void lowerTree(const QString& path, qint64 size, bool keepFolder, Gone gone = Gone::deleted);
    // Raises the root, the nodes on the way to `path` that the tree holds and the
    // scanned total by `size`.
    void raiseTree(const QString& path, qint64 size);
    // Cuts the trail back to the nearest folder the tree still holds.
    void followTree();
    // `subtract` with the folder kept or not.
    void takeOut(const QString& path, qint64 size, bool keepFolder, bool fromItems,
                 Gone gone = Gone::deleted);
    // The size the result counts for `path`: its folder node, else an entry of an
    // item at exactly that path; nothing when the result does not list it.
    std::optional<qint64> listedSize(const QString& path) const;
    // Takes `path` out of the result at the size the result records, if it lists
    // it; a kept folder keeps `keptSize` of it.
    void takeOutListed(const QString& path, bool keepFolder, qint64 keptSize = 0, Gone gone = Gone::deleted);
    // Takes out of the result what a removal of `path` took, measured before and
    // after it: the whole path when nothing is left, else the part that went.
    void takeOutMeasured(const QString& path, const QHash<QString, qint64>& before,
                         const QHash<QString, qint64>& after, Gone gone, quint64 scan);
    // The result's own item for a cleaned item: the item itself (`whole` set), or
    // the item a sub-selection was picked from; -1 when there is none.
    qsizetype resultItemFor(const CleanupItem& cleaned, bool& whole) const;
    // Corrects the result after a task that failed part way: the item's entries
    // take the sizes measured since, and the tree loses what went.
    void remeasure(const CleanupItem& item, quint64 scan, const TaskMeasure& measure);
    // Lowers the tree by what each place of a cleaned item lost; true when any did.
    bool lowerMeasured(const CleanupItem& item, const TaskMeasure& measure);
};
