#pragma once

#include "model/Models.h"
#include "ui/kit/SheetTone.h"

#include <QList>
#include <QString>
#include <optional>

// What the project panel says about a project item, apart from the widgets.
namespace ProjectPanelText {

// The banner's one-line reason: agents, commits and where the history lives.
QString reason(const ProjectInfo& info);
// A git remote without its scheme or user: host/owner/name.
QString shortRemote(const QString& remote);

struct Banner {
    QString symbol;
    Tone tone = Tone::secondary;
    QString title;
};
Banner banner(Verdict verdict);
// While the project facts are being gathered.
QString waitingText();

// One fact of the grid: an upper-case label above its value.
struct Fact {
    enum class Kind { text, location, age };
    QString label; // as shown
    QString value;
    Tone tone = Tone::primary;
    Kind kind = Kind::text;
    OptDate date; // the age fact's date
};
// The facts in grid order (three to a row).
QList<Fact> facts(const CleanupItem& item);

// The folder that clicking the location reveals; nothing when the item names none.
std::optional<QString> revealPath(const CleanupItem& item);
QString revealTooltip(const CleanupItem& item);

} // namespace ProjectPanelText
