/*
 * Holds the rules of the request form as functions without state: a name is trimmed and checked, a
 * send becomes an attempt with an id, and the form's state is mapped to what is visible.
 */
#include "ui/sheets/SuggestionForm.h"

#include <QUuid>

namespace SuggestionForm {

QString trimmedName(const QString& name) {
    return name.trimmed();
}

bool isValidName(const QString& name) {
    const QString trimmed = trimmedName(name);
    if (trimmed.isEmpty() || trimmed.size() > maxNameLength) return false;
    // Going by whole code points lets characters outside the basic plane be classified correctly
    // instead of as surrogate halves.
    for (const char32_t c : trimmed.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format) return false;
    }
    return true;
}

bool canSend(const QString& name, bool isSending) {
    return !isSending && isValidName(name);
}

bool isSameRequest(const Attempt& a, const Attempt& b) {
    // Two attempts without a folder compare equal, while one with and one without differ.
    const auto path = [](const Attempt& x) {
        return x.folder ? std::optional<QString>(x.folder->path) : std::nullopt;
    };
    return a.app == b.app && path(a) == path(b);
}

Attempt nextAttempt(const QString& name, bool includeFolder, const AppSuggestionDraft& draft,
                    const std::optional<Attempt>& last) {
    Attempt attempt;
    attempt.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    attempt.app = trimmedName(name);
    if (includeFolder) attempt.folder = draft.folder;
    // The fresh id gives way to the last one on a retry; changing the name or folder makes a new
    // request.
    if (last && isSameRequest(*last, attempt)) attempt.id = last->id;
    return attempt;
}

Shown shown(const State& s, const AppSuggestionDraft& draft) {
    Shown v;
    v.canDismiss = !s.isSending;
    // Success wins over the other flags and leaves only the confirmation and Done.
    if (s.sent) {
        v.confirmation = true;
        v.done = true;
        return v;
    }
    v.form = true;
    v.formEnabled = !s.isSending;
    v.folderToggle = draft.folder.has_value();
    v.folderDetails = v.folderToggle && s.includeFolder;
    v.failure = s.failed;
    v.spinner = s.isSending;
    v.cancel = true;
    v.cancelEnabled = !s.isSending;
    v.send = true;
    v.sendEnabled = canSend(s.name, s.isSending);
    return v;
}

QString systemText(const QString& version) {
    return QStringLiteral("Linux ") + version;
}

} // namespace SuggestionForm
