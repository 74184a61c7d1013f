/*
 * Splits lines into words worth checking, picks a dictionary for the user's languages and asks
 * enchant about single words. The broker and dictionary are opened on first need, freed by a timer
 * when unused, and opened again through dict() by the remembered language. Verdicts are cached
 * apart from the dictionary, so a known word is answered while it is closed. Adding or ignoring a
 * word updates that cache first and then announces the change through bump().
 */
#include "notes/SpellChecker.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <enchant.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace orvane {

namespace {

bool IsApostrophe(QChar c) { return c == u'\'' || c == QChar(0x2019); }

// Marks count so that a letter followed by a combining accent does not split its word.
bool IsWordLetter(QChar c) { return c.isLetter() || c.isMark(); }

// Hunspell's word lists spell the apostrophe as in ASCII.
QString Spelled(const QString &word)
{
    QString w = word;
    w.replace(QChar(0x2019), u'\'');
    return w;
}

// Enchant's folder of the user's own settings: its personal word lists and the order of
// its spelling engines.
QString EnchantConfigDir()
{
    const QString set = qEnvironmentVariable("ENCHANT_CONFIG_DIR");
    if (!set.isEmpty())
        return set;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/enchant");
}

} // namespace

QList<SpellingWord> WordsToCheck(QStringView line)
{
    QList<SpellingWord> words;
    const int n = int(line.size());
    int i = 0;
    while (i < n) {
        if (!IsWordLetter(line.at(i))) {
            ++i;
            continue;
        }
        const int start = i;
        // An apostrophe stays in the word only with a letter after it: don't is one word of length
        // 5, while the quote closing 'dogs' is left out.
        while (i < n && (IsWordLetter(line.at(i))
                         || (IsApostrophe(line.at(i)) && i + 1 < n && IsWordLetter(line.at(i + 1))
                             && i > start)))
            ++i;
        // In x86_64bit the x is joined to a digit, and the skip at the end of the loop passes over
        // the rest, so bit is not taken for a word of its own.
        const bool joined = (start > 0 && (line.at(start - 1).isDigit() || line.at(start - 1) == u'_'))
                            || (i < n && (line.at(i).isDigit() || line.at(i) == u'_'));
        const QStringView word = line.mid(start, i - start);
        bool capitals = word.size() > 1;
        for (const QChar c : word)
            capitals = capitals && !c.isLower();
        if (!joined && !capitals && word.size() > 1)
            words.append({start, i - start});
        // A word joined to digits goes on to the next gap with them.
        if (joined)
            while (i < n && (line.at(i).isLetterOrNumber() || line.at(i) == u'_'))
                ++i;
    }
    return words;
}

QString ChooseDictionary(const QStringList &uiLanguages, const QStringList &dictionaries)
{
    auto byLanguage = [&](const QString &language) -> QString {
        // The language's own country first: de_DE before de_AT, en_US before en_GB.
        const QString own = language + u'_' + (language == u"en" ? QStringLiteral("US") : language.toUpper());
        if (dictionaries.contains(own))
            return own;
        // The underscore in the prefix keeps fi from matching fil_PH. Among several countries the
        // first in the list wins.
        for (const QString &d : dictionaries)
            if (d == language || d.startsWith(language + u'_'))
                return d;
        return {};
    };
    // Each language is tried in full before the next: de-CH, then en-GB, with de_AT and en_GB
    // installed gives de_AT.
    for (const QString &wanted : uiLanguages) {
        QString tag = wanted;
        tag.replace(u'-', u'_');
        // Cuts off encoding and variant, so de_DE.UTF-8@euro is looked up as de_DE.
        tag = tag.section(u'.', 0, 0).section(u'@', 0, 0);
        if (dictionaries.contains(tag))
            return tag;
        const QString language = tag.section(u'_', 0, 0).toLower();
        if (language.isEmpty() || language == u"c" || language == u"posix")
            continue;
        const QString found = byLanguage(language);
        if (!found.isEmpty())
            return found;
    }
    return byLanguage(QStringLiteral("en"));
}

SpellChecker::SpellChecker(QStringList uiLanguages, QObject *parent)
    : QObject(parent), m_uiLanguages(std::move(uiLanguages))
{
    m_release.setSingleShot(true);
    connect(&m_release, &QTimer::timeout, this, &SpellChecker::releaseWhenUnused);
}

SpellChecker::~SpellChecker()
{
    release();
}

void SpellChecker::release()
{
    m_release.stop();
    // The dictionary belongs to the broker and has to be freed before it. m_language stays set,
    // which is how dict() knows that it can open again.
    if (m_dict)
        enchant_broker_free_dict(m_broker, m_dict);
    if (m_broker)
        enchant_broker_free(m_broker);
    m_dict = nullptr;
    m_broker = nullptr;
}

void SpellChecker::releaseWhenUnused()
{
    // Uses restart only m_sinceUse, not the running timer. If the last use came 50 s into a 60 s
    // wait, 10 s have passed when the timer fires, and it is set again for the remaining 50 s.
    const qint64 left = m_releaseAfterMs - m_sinceUse.elapsed();
    if (left > 0) {
        m_release.start(int(left));
        return;
    }
    release();
#ifdef __GLIBC__
    // The dictionary's heap (Hunspell's is 8 to 9 MiB) goes back to the system.
    malloc_trim(0);
#endif
}

SpellChecker &SpellChecker::forUser()
{
    // The application object owns the checker, so it has to exist before the first call, and the
    // reference is not to be used after it is gone.
    static SpellChecker *checker = new SpellChecker(QLocale::system().uiLanguages(), QCoreApplication::instance());
    return *checker;
}

void SpellChecker::load()
{
    if (m_loaded)
        return;
    // Set before the outcome is known: a failed search for a dictionary is not repeated on later
    // calls.
    m_loaded = true;
    if (open())
        m_release.start(m_releaseAfterMs);
    m_sinceUse.start();
}

// Opened again after a release, the dictionary chosen first is asked for by its name.
bool SpellChecker::open()
{
    m_broker = enchant_broker_init();
    if (!m_broker)
        return false;
    // Aspell maps its word lists from disk; Hunspell builds them on the heap, 8 to 9 MiB a
    // language for as long as the program runs. A user who set an order keeps it.
    if (!QFileInfo::exists(EnchantConfigDir() + QStringLiteral("/enchant.ordering")))
        enchant_broker_set_ordering(m_broker, "*", "aspell,hunspell,nuspell");
    if (m_language.isEmpty()) {
        QStringList tags;
        // The callback runs before this call returns, so it can fill the local list through the
        // plain pointer.
        enchant_broker_list_dicts(
            m_broker,
            [](const char *const tag, const char *const, const char *const, const char *const, void *data) {
                static_cast<QStringList *>(data)->append(QString::fromUtf8(tag));
            },
            &tags);
        m_language = ChooseDictionary(m_uiLanguages, tags);
    }
    if (!m_language.isEmpty())
        m_dict = enchant_broker_request_dict(m_broker, m_language.toUtf8().constData());
    if (!m_dict) {
        // An empty language marks that there is no dictionary: available() turns false and dict()
        // stops trying to open one.
        m_language.clear();
        enchant_broker_free(m_broker);
        m_broker = nullptr;
        return false;
    }
    // Session words are lost when the dictionary is freed, so the ignored ones are told to it
    // again at each opening.
    for (const QString &word : std::as_const(m_ignored)) {
        const QByteArray utf8 = Spelled(word).toUtf8();
        enchant_dict_add_to_session(m_dict, utf8.constData(), utf8.size());
    }
    enchant_dict_describe(
        m_dict,
        [](const char *const, const char *const name, const char *const, const char *const, void *data) {
            *static_cast<QString *>(data) = QString::fromUtf8(name);
        },
        &m_engine);
    return true;
}

// The pointer holds until release() runs from the timer, so callers fetch it anew for each task
// and do not keep it across the event loop.
EnchantDict *SpellChecker::dict()
{
    load();
    if (!m_dict && !m_language.isEmpty())
        open();
    m_sinceUse.restart();
    if (m_dict && !m_release.isActive())
        m_release.start(m_releaseAfterMs);
    return m_dict;
}

bool SpellChecker::available()
{
    load();
    // Asks the language, not m_dict, which is also null while the dictionary is merely let go.
    return !m_language.isEmpty();
}

QString SpellChecker::language()
{
    load();
    return m_language;
}

QString SpellChecker::engine()
{
    load();
    return m_engine;
}

void SpellChecker::setWanted(bool wanted)
{
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    bump();
}

void SpellChecker::bump()
{
    // Raised before the signal, so that a slot reading generation() sees the new number.
    ++m_generation;
    emit changed();
}

bool SpellChecker::isCorrect(const QString &word)
{
    if (!available())
        return true;
    // Looked up before dict() is called, so a known word neither reopens the dictionary nor
    // prolongs its stay.
    const auto known = m_verdicts.constFind(word);
    if (known != m_verdicts.cend())
        return *known;
    EnchantDict *d = dict();
    if (!d)
        return true;
    const QByteArray utf8 = Spelled(word).toUtf8();
    const bool correct = enchant_dict_check(d, utf8.constData(), utf8.size()) == 0;
    // A long note repeats its words; the dictionary is asked once for each.
    if (m_verdicts.size() > 200000)
        m_verdicts.clear();
    m_verdicts.insert(QString(word.constData(), word.size()), correct);   // the word may be raw data
    return correct;
}

QStringList SpellChecker::suggestions(const QString &word, int most)
{
    QStringList out;
    EnchantDict *d = dict();
    if (!d)
        return out;
    const QByteArray utf8 = Spelled(word).toUtf8();
    size_t count = 0;
    char **list = enchant_dict_suggest(d, utf8.constData(), utf8.size(), &count);
    for (size_t i = 0; i < count && out.size() < most; ++i) {
        const QString s = QString::fromUtf8(list[i]);
        if (!out.contains(s))
            out.append(s);
    }
    // The list is enchant's and goes back through the same dictionary; the strings in out are
    // copies.
    if (list)
        enchant_dict_free_string_list(d, list);
    return out;
}

void SpellChecker::addToDictionary(const QString &word)
{
    EnchantDict *d = dict();
    if (!d)
        return;
    const QByteArray utf8 = Spelled(word).toUtf8();
    enchant_dict_add(d, utf8.constData(), utf8.size());
    // The cache may still hold false for this word. It has to be corrected before bump(), or a
    // slot that checks again would get the old verdict.
    m_verdicts.insert(word, true);
    bump();
}

void SpellChecker::ignore(const QString &word)
{
    EnchantDict *d = dict();
    if (!d)
        return;
    const QByteArray utf8 = Spelled(word).toUtf8();
    enchant_dict_add_to_session(d, utf8.constData(), utf8.size());
    // Kept as typed, since open() applies Spelled() itself.
    m_ignored.insert(word);
    m_verdicts.insert(word, true);
    bump();
}

} // namespace orvane
