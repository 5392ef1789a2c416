#include "app/AppSuggestion.h"

std::optional<SuggestedFolder> SuggestedFolder::make(const QString&, qint64) {
    return std::nullopt;
}
