#pragma once

#include "app/AppSuggestion.h"

#include <QString>
#include <optional>

// The support-request form's rules, apart from the widgets: when a name may be
// sent, which message a send makes (a retry of the same request keeps its id),
// and what the form shows in each state.
namespace SuggestionForm {

constexpr int maxNameLength = 120; // UTF-16 code units, after trimming

QString trimmedName(const QString& name);
bool isValidName(const QString& name);
bool canSend(const QString& name, bool isSending);

// What one send delivers: the request id, the name and the folder that goes with it.
struct Attempt {
    QString id; // lower-case UUID text
    QString app;
    std::optional<SuggestedFolder> folder;
};
// The same request: same name and folder path (sizes are not compared).
bool isSameRequest(const Attempt& a, const Attempt& b);
// The message a send makes; it keeps the id of `last` when it is the same request.
Attempt nextAttempt(const QString& name, bool includeFolder, const AppSuggestionDraft& draft,
                    const std::optional<Attempt>& last);

struct State {
    QString name;
    bool includeFolder = false;
    bool isSending = false;
    bool sent = false;
    bool failed = false;
    std::optional<Attempt> lastAttempt;
};

// What is on screen for a state.
struct Shown {
    bool confirmation = false; // "Request sent. Thank you!" in place of the form
    bool form = false;         // the prompt and the form
    bool formEnabled = false;
    bool folderToggle = false;  // the draft has a folder
    bool folderDetails = false; // the toggle is on
    bool failure = false;
    bool done = false; // the one button after success
    bool spinner = false;
    bool cancel = false;
    bool cancelEnabled = false;
    bool send = false;
    bool sendEnabled = false;
    bool canDismiss = true;
};
Shown shown(const State& state, const AppSuggestionDraft& draft);

// The operating system line of the form.
QString systemText(const QString& version);

} // namespace SuggestionForm
