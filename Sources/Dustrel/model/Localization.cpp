/*
 * Picks the interface language by matching the system's preferences against the embedded .qm
 * files, loads that table into Qt, and looks texts up in it. installTranslator() has to run once
 * the application object exists; lookups made earlier give the English key.
 */
#include "model/Localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

namespace {

const char* const kContext = "Dustrel";
const QString kTranslations = QStringLiteral(":/translations");

// Makes "pt_BR" and "pt-BR" compare equal; it works on a copy because replace() changes its string
// in place.
QString normalized(const QString& code) {
    return QString(code).replace(QLatin1Char('_'), QLatin1Char('-'));
}

// "zh_Hans_CN" gives "zh"; a code without a separator comes back whole.
QString languageOnly(const QString& code) {
    return normalized(code).section(QLatin1Char('-'), 0, 0);
}

} // namespace

QString translated(const QString& key) {
    // The lookup reads the key up to its first NUL. No text of ours holds one,
    // so a catalogue's text that does stays whole, untranslated.
    if (key.isEmpty() || key.contains(QChar(0))) return key;
    const QByteArray utf8 = key.toUtf8();
    return QCoreApplication::translate(kContext, utf8.constData());
}

// Values are taken by position, so a translation must keep the slots in the order of the English
// text.
QString translatedFormat(const QString& key, const QVariantList& values) {
    const QString text = translated(key);
    QString out;
    out.reserve(text.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && next < values.size()) {
            if (QStringView(text).mid(i, 2) == QLatin1String("%@")) {
                out += values[next++].toString();
                // Skips the "@"; the loop's own ++i covers the "%".
                i += 1;
                continue;
            }
            if (QStringView(text).mid(i, 4) == QLatin1String("%lld")) {
                out += QString::number(values[next++].toLongLong());
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QStringList AppLocalization::availableLocalizations() {
    QStringList codes{QStringLiteral("en")};
    const QStringList files =
        QDir(kTranslations).entryList({QStringLiteral("dustrel_*.qm")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        // "dustrel_" has 8 characters and ".qm" 3, so the 16 of "dustrel_pt_BR.qm" leave 5:
        // "pt_BR".
        const QString code = file.mid(8, file.size() - 8 - 3); // dustrel_<code>.qm
        if (!code.isEmpty() && !codes.contains(code)) codes << code;
    }
    return codes;
}

// Each preference tries both matches before the next one: "de-AT", "fr" against "de", "fr" gives
// "de".
QString AppLocalization::preferredLocalization(const QStringList& available, const QStringList& preferences) {
    for (const QString& wanted : preferences) {
        for (const QString& code : available)
            if (normalized(code).compare(normalized(wanted), Qt::CaseInsensitive) == 0) return code;
        for (const QString& code : available)
            if (languageOnly(code).compare(languageOnly(wanted), Qt::CaseInsensitive) == 0) return code;
    }
    return QStringLiteral("en");
}

QString AppLocalization::language() {
    static const QString value =
        preferredLocalization(availableLocalizations(), QLocale::system().uiLanguages());
    return value;
}

Qt::LayoutDirection AppLocalization::direction() {
    static const Qt::LayoutDirection value = QLocale(language()).textDirection();
    return value;
}

bool AppLocalization::installTranslator() {
    if (!QCoreApplication::instance() || language() == QLatin1String("en")) return false;
    // The application as parent deletes the translator, which must outlive this call because Qt
    // keeps only a pointer to it.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(kTranslations + QStringLiteral("/dustrel_") + language() + QStringLiteral(".qm"))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
