#include "ui/kit/RelativeDate.h"

#include "ui/kit/FormattingLocale.h"

#include <QLocale>
#include <QVarLengthArray>
#include <unicode/numfmt.h>
#include <unicode/ureldatefmt.h>

RelativeDate::Span RelativeDate::span(const QDateTime& date, const QDateTime& now) {
    const qint64 seconds = now.secsTo(date);
    const qint64 distance = seconds < 0 ? -seconds : seconds;
    const struct {
        qint64 size;
        Unit unit;
    } units[] = {{365 * 86'400, Unit::year}, {30 * 86'400, Unit::month}, {7 * 86'400, Unit::week},
                 {86'400, Unit::day},        {3'600, Unit::hour},        {60, Unit::minute}};
    for (const auto& u : units)
        if (distance >= u.size) return {u.unit, seconds / u.size};
    return {Unit::second, seconds};
}

namespace {
URelativeDateTimeUnit icuUnit(RelativeDate::Unit unit) {
    switch (unit) {
    case RelativeDate::Unit::year:
        return UDAT_REL_UNIT_YEAR;
    case RelativeDate::Unit::month:
        return UDAT_REL_UNIT_MONTH;
    case RelativeDate::Unit::week:
        return UDAT_REL_UNIT_WEEK;
    case RelativeDate::Unit::day:
        return UDAT_REL_UNIT_DAY;
    case RelativeDate::Unit::hour:
        return UDAT_REL_UNIT_HOUR;
    case RelativeDate::Unit::minute:
        return UDAT_REL_UNIT_MINUTE;
    case RelativeDate::Unit::second:
        break;
    }
    return UDAT_REL_UNIT_SECOND;
}

// The count of a relative date is whole and never negative (the formatter puts
// the direction into its words); below a thousand it is the locale's digits
// alone, with no grouping to decide. Writing those with the formatting locale
// spares the formatter its general decimal formatting, a megabyte of code and
// data brought in for a number of one or two digits.
constexpr qint64 plainCountLimit = 1000;

class CountFormat : public icu::NumberFormat {
public:
    explicit CountFormat(const QLocale& locale) : locale(locale) {}

    icu::UnicodeString& format(double number, icu::UnicodeString& appendTo,
                               icu::FieldPosition&) const override {
        const QString text = locale.toString(qint64(number));
        return appendTo.append(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    }
    icu::UnicodeString& format(int32_t number, icu::UnicodeString& appendTo,
                               icu::FieldPosition& position) const override {
        return format(double(number), appendTo, position);
    }
    icu::UnicodeString& format(int64_t number, icu::UnicodeString& appendTo,
                               icu::FieldPosition& position) const override {
        return format(double(number), appendTo, position);
    }
    using icu::NumberFormat::format;
    void parse(const icu::UnicodeString&, icu::Formattable&, icu::ParsePosition& position) const override {
        position.setErrorIndex(position.getIndex()); // never asked to read
    }
    CountFormat* clone() const override { return new CountFormat(*this); }
    UClassID getDynamicClassID() const override {
        static char id = 0;
        return &id;
    }

private:
    QLocale locale;
};
} // namespace

QString RelativeDate::text(const QDateTime& date, const QDateTime& now) {
    const Span s = span(date, now);
    UErrorCode status = U_ZERO_ERROR;
    // The formatter adopts the number format; larger counts keep its own.
    UNumberFormat* counts = nullptr;
    if (s.count > -plainCountLimit && s.count < plainCountLimit)
        counts = reinterpret_cast<UNumberFormat*>(static_cast<icu::NumberFormat*>(new CountFormat(FormattingLocale::locale())));
    URelativeDateTimeFormatter* formatter = ureldatefmt_open(
        FormattingLocale::icuName().constData(), counts, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, &status);
    if (U_FAILURE(status)) return {};
    QVarLengthArray<UChar, 64> buffer(64);
    int32_t length =
        ureldatefmt_format(formatter, double(s.count), icuUnit(s.unit), buffer.data(), 64, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        buffer.resize(length + 1);
        length = ureldatefmt_format(formatter, double(s.count), icuUnit(s.unit), buffer.data(),
                                    int32_t(buffer.size()), &status);
    }
    ureldatefmt_close(formatter);
    if (U_FAILURE(status)) return {};
    return QString(reinterpret_cast<const QChar*>(buffer.data()), length);
}
