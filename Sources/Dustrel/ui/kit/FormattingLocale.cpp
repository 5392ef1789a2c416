/*
 * Reads Qt's default locale anew on each call, so a later change of it is followed.
 */
#include "ui/kit/FormattingLocale.h"

QLocale FormattingLocale::locale() {
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

QByteArray FormattingLocale::icuName() {
    return locale().name().toLatin1();
}
