/*
 * Derives the footer's buttons from the sheet's state each time it is asked, keeping nothing in
 * between. The order of the appends is the order on screen, and the close button is the one added
 * unconditionally. Whether the item is cleaned as a whole decides between the two cleaning
 * buttons, so they do not appear together.
 */
#include "ui/detail/DetailFooterText.h"

#include "app/Highlight.h"
#include "model/Bytes.h"
#include "model/Localization.h"

namespace {
const QString trash = QStringLiteral("trash");
}

QString DetailFooterText::cleanPickedLabel(const DetailSheetState& state) {
    const CleanupItem part = state.pickedPart();
    if (part.entries.isEmpty()) return translated(QStringLiteral("Clean selected"));
    return translatedFormat(QStringLiteral("Clean %lld · %@"),
                            {qint64(part.entries.size()), Bytes::format(part.size)});
}

QList<DetailFooterText::Button> DetailFooterText::buttons(const DetailSheetState& state, bool inSelection) {
    const CleanupItem& item = state.item;
    const bool manual = isManualStep(item);
    const bool whole = DetailSheetState::cleansWhole(item);
    QList<Button> list;

    // Manual steps get no list button. For other items it stays visible at size zero, but
    // disabled.
    if (!manual)
        list.append({Button::Kind::cleanupList,
                     inSelection ? translated(QStringLiteral("In cleanup list ✓"))
                                 : translated(QStringLiteral("Add to cleanup list")),
                     QString(), item.size != 0});

    if (item.isProject && item.projectRoot) {
        // The separator belongs to the suffix, so the label of an unmeasured project ends cleanly
        // after "Trash".
        const QString suffix =
            item.projectSize ? QStringLiteral(" · ") + Bytes::format(*item.projectSize) : QString();
        list.append({Button::Kind::projectTrash,
                     translatedFormat(QStringLiteral("Move project to Trash%@"), {suffix}), trash, true});
    }

    list.append({Button::Kind::close, translated(QStringLiteral("Close")), QString(), true});

    if (whole && !manual)
        list.append({Button::Kind::cleanWhole,
                     translatedFormat(QStringLiteral("Clean now · %@"), {Bytes::format(item.size)}), trash,
                     true});

    // Enabled by the same picked part that the label counts, so the plain "Clean selected" wording
    // goes with a disabled button.
    if (!whole)
        list.append({Button::Kind::cleanPicked, cleanPickedLabel(state), trash,
                     !state.pickedPart().entries.isEmpty()});
    return list;
}
