#pragma once

#include <QDateTime>
#include <QString>

// The relative age of a date ("today", "3 days ago", "2 years ago"), in the
// interface language. The view that shows it lives with the shared view kit.
namespace AgeLabel {
QString text(const QDateTime& date);
}

// The idle-age wording that follows "Untouched " and similar words ("for 6+ months").
namespace IdleLabel {
QString text(qint64 days);
}
