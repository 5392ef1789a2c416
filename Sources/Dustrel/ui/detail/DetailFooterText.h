#pragma once

#include "ui/detail/DetailSheetState.h"

// The buttons of the detail sheet's footer: which show, what they say and
// whether they can be pressed.
namespace DetailFooterText {
struct Button {
    enum class Kind { cleanupList, projectTrash, close, cleanWhole, cleanPicked };
    Kind kind = Kind::close;
    QString label;
    QString symbol; // empty: none
    bool enabled = true;
};

// From left to right. `inSelection`: the item's id is in the model's selection.
QList<Button> buttons(const DetailSheetState& state, bool inSelection);
// The clean-picked label alone ("Clean selected" or "Clean N · size"): N and the
// size are those of the part the cleanup will get, so entries that vanished or
// became blocked since they were picked count for nothing.
QString cleanPickedLabel(const DetailSheetState& state);
} // namespace DetailFooterText
