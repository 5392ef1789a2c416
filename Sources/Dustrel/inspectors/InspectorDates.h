#pragma once

#include "model/Models.h"

// Date texts written by the tools the inspectors ask.
namespace InspectorDates {
// ISO 8601 date and time with a zone ("2024-05-01T10:20:30Z", "…+02:00"),
// without fractional seconds, which count as no date.
OptDate iso8601(const QString& text);
// Docker's "2024-05-01 10:20:30 +0200 CEST": the first 25 characters, the zone name cut off.
OptDate docker(const QString& text);
} // namespace InspectorDates
