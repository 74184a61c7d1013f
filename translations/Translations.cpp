/*
 * Picks the best shipped translation for the user's languages and installs it, followed by Qt's
 * own for the same language. install() lists the files in the directory, matches them against the
 * locale's languages, loads the match, and only then records it in g_installed, which
 * InstalledLanguage() reads.
 */
#include "translations/Translations.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

namespace orvane {

namespace {
const QString Prefix = QStringLiteral("jotpad_");
const QString Suffix = QStringLiteral(".qm");
QString g_installed;
}

QString InstalledLanguage()
{
    return g_installed;
}

QString ChooseTranslation(const QStringList &uiLanguages, const QStringList &shipped)
{
    for (const QString &wanted : uiLanguages) {
        // "de-Latn-AT" is tried as de_Latn_AT, de_Latn, de.
        QString name = QString(wanted).replace(u'-', u'_');
        const QString language = name.section(u'_', 0, 0).toLower();
        // English ends the search, since it needs no file: with only "de" shipped, fr, en, de
        // gives empty, not "de".
        if (language == u"en" || language == u"c" || language == u"posix")
            return {};
        while (!name.isEmpty()) {
            for (const QString &s : shipped) {
                // Returns the shipped spelling, not the user's, because install() builds the file
                // name from it.
                if (s.compare(name, Qt::CaseInsensitive) == 0)
                    return s;
            }
            const qsizetype cut = name.lastIndexOf(u'_');
            name.truncate(cut < 0 ? 0 : cut);
        }
    }
    return {};
}

QStringList ShippedTranslations(const QString &dir)
{
    QStringList languages;
    const QStringList files = QDir(dir).entryList({Prefix + u'*' + Suffix}, QDir::Files, QDir::Name);
    // jotpad_pt_BR.qm has 15 characters; less 7 and 3, the 5 left are pt_BR.
    for (const QString &file : files)
        languages << file.mid(Prefix.size(), file.size() - Prefix.size() - Suffix.size());
    return languages;
}

ProgramTranslations::~ProgramTranslations()
{
    // An object that installed nothing must not clear a language set by another.
    if (m_installed)
        g_installed.clear();
}

QString ProgramTranslations::install(const QLocale &locale, const QString &dir)
{
    const QString language = ChooseTranslation(locale.uiLanguages(), ShippedTranslations(dir));
    if (language.isEmpty())
        return {};
    if (!m_program.load(Prefix + language, dir)) {
        qCWarning(lcNotes, "the translation %s could not be loaded", qUtf8Printable(language));
        return {};
    }
    QCoreApplication::installTranslator(&m_program);
    g_installed = language;
    m_installed = true;
    const QString qtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // A failure here keeps the program's translation installed.
    if (m_qt.load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"), qtDir))
        QCoreApplication::installTranslator(&m_qt);
    else
        qCInfo(lcNotes, "no Qt translation for %s in %s", qUtf8Printable(language), qUtf8Printable(qtDir));
    return language;
}

} // namespace orvane
