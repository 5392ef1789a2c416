/*
 * Formats a moment through ICU's C interface in the formatting locale. format() opens a formatter
 * from two styles, while withSkeleton() first asks ICU for the locale's best pattern and opens one
 * from that. Both hand it to formatWith(), which writes the text and closes it. An invalid moment
 * or an ICU failure gives an empty string.
 */
#include "ui/kit/DateText.h"

#include "ui/kit/FormattingLocale.h"

#include <QVarLengthArray>
#include <unicode/udat.h>
#include <unicode/udatpg.h>

namespace {
UDateFormatStyle icuStyle(DateText::Style style) {
    switch (style) {
    case DateText::Style::none:
        return UDAT_NONE;
    case DateText::Style::shortened:
        return UDAT_SHORT;
    case DateText::Style::abbreviated:
        return UDAT_MEDIUM;
    case DateText::Style::long_:
        return UDAT_LONG;
    case DateText::Style::full:
        return UDAT_FULL;
    }
    return UDAT_NONE;
}

// Both types are 16-bit UTF-16 units. The pointer belongs to `text` and is good only while that
// string lives unchanged.
const UChar* utf16(const QString& text) {
    return reinterpret_cast<const UChar*>(text.utf16());
}

// Takes ownership of `formatter` and closes it; null stands for a failed open.
QString formatWith(UDateFormat* formatter, const QDateTime& moment) {
    if (!formatter) return {};
    UErrorCode status = U_ZERO_ERROR;
    QVarLengthArray<UChar, 128> buffer(128);
    // Only the instant is passed on. The formatters are opened without a zone, so the text is in
    // ICU's default time zone, not the one `moment` carries.
    const UDate when = UDate(moment.toMSecsSinceEpoch());
    int32_t length = udat_format(formatter, when, buffer.data(), int32_t(buffer.size()), nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        // ICU calls do nothing when entered with a failed status, so it must be reset before the
        // second try. `length` already holds the size needed, without the terminator.
        status = U_ZERO_ERROR;
        buffer.resize(length + 1);
        length = udat_format(formatter, when, buffer.data(), int32_t(buffer.size()), nullptr, &status);
    }
    udat_close(formatter);
    if (U_FAILURE(status)) return {};
    return QString(reinterpret_cast<const QChar*>(buffer.data()), length);
}
} // namespace

QString DateText::format(const QDateTime& moment, Style date, Style time) {
    if (!moment.isValid() || (date == Style::none && time == Style::none)) return {};
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* formatter =
        udat_open(icuStyle(time), icuStyle(date), FormattingLocale::icuName().constData(), nullptr, -1, nullptr, 0, &status);
    return formatWith(U_SUCCESS(status) ? formatter : nullptr, moment);
}

QString DateText::withSkeleton(const QDateTime& moment, const QString& skeleton) {
    if (!moment.isValid()) return {};
    const QByteArray locale = FormattingLocale::icuName();
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator = udatpg_open(locale.constData(), &status);
    if (U_FAILURE(status)) return {};
    UChar pattern[128];
    const int32_t length = udatpg_getBestPattern(generator, utf16(skeleton), int32_t(skeleton.size()),
                                                 pattern, int32_t(std::size(pattern)), &status);
    // Closed before the status is checked, so a failed lookup releases it too. A pattern over 128
    // units counts as a failure.
    udatpg_close(generator);
    if (U_FAILURE(status)) return {};
    UDateFormat* formatter =
        udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.constData(), nullptr, -1, pattern, length, &status);
    return formatWith(U_SUCCESS(status) ? formatter : nullptr, moment);
}
