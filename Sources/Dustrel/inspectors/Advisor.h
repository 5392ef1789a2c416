#pragma once

#include "inspectors/Inspector.h"
#include "inspectors/ProjectNeeds.h"
#include "model/Models.h"

// Verdicts and reasons for the entries of catalogue items, by the item's id.
// The entries and their order are kept; an entry that nothing here judges
// comes back exactly as it went in.
namespace Advisor {
QList<CleanupEntry> advise(const QList<CleanupEntry>& entries, const QString& itemID,
                           const InspectContext& context, int idleDays);

// Toolchain versions: which installed versions the user still needs.
QList<CleanupEntry> gradle(const QList<CleanupEntry>& entries, const ProjectNeeds& needs);
QList<CleanupEntry> nvm(const QList<CleanupEntry>& entries, const ProjectNeeds& needs);
QList<CleanupEntry> ideVersions(const QList<CleanupEntry>& entries);
QList<CleanupEntry> extensions(const QList<CleanupEntry>& entries);
} // namespace Advisor
