#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace orvane {

// Where the program's own compiled translations are: jotpad_<language>.qm.
inline constexpr char TranslationsDir[] = ":/translations";

// The shipped translation to use for a user who reads the given languages, most
// preferred first ("de-DE", "fr"): the first one shipped, matched by its full name or
// by its language alone. Empty where English, the program's own language, comes first.
QString ChooseTranslation(const QStringList &uiLanguages, const QStringList &shipped);

// The languages of the translations in dir ("de", "pt_BR").
QStringList ShippedTranslations(const QString &dir = QLatin1String(TranslationsDir));

// The language that ProgramTranslations installed ("de"); empty while the program
// speaks English.
QString InstalledLanguage();

// The program's translation and Qt's own for its standard dialogs, installed into the
// application for as long as this lives. Qt's follows the program's, so a language
// the program does not speak leaves every text, the dialogs' too, in English.
class ProgramTranslations
{
public:
    ProgramTranslations() = default;
    ProgramTranslations(const ProgramTranslations &) = delete;
    ProgramTranslations &operator=(const ProgramTranslations &) = delete;
    // Its translators leave the application with it; so does the language.
    ~ProgramTranslations();

    // Returns the language installed, empty for none.
    QString install(const QLocale &locale = QLocale(),
                    const QString &dir = QLatin1String(TranslationsDir));

private:
    QTranslator m_program;
    QTranslator m_qt;
    bool m_installed = false;
};

} // namespace orvane
