#pragma once

#include "ui/sheets/SuggestionForm.h"

#include <functional>

// How the support-request sheet learns the system version and delivers its
// message. Tests replace both.
struct SuggestionDelivery {
    // The running system's version, major.minor.patch.
    std::function<QString()> systemVersion;
    // Sends one request; `done` runs later on the main thread, true when the
    // service accepted it.
    std::function<void(const SuggestionForm::Attempt& attempt, std::function<void(bool ok)> done)> send;

    static SuggestionDelivery live();
};
