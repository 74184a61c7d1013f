#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimer>

typedef struct str_enchant_broker EnchantBroker;
typedef struct str_enchant_dict EnchantDict;

namespace orvane {

// A word of a line that spelling looks at: runs of letters, an apostrophe inside one
// included. Words joined to digits, in capitals only or of one letter are left alone.
struct SpellingWord
{
    int start = 0;
    int length = 0;
};
QList<SpellingWord> WordsToCheck(QStringView line);

// The dictionary for a user who reads the given languages, most preferred first
// ("de-DE", "de"), from the dictionaries there are ("de_DE", "en_US"): the first one
// that matches by its full name or by its language alone, English where none does,
// and empty where there is no English either.
QString ChooseDictionary(const QStringList &uiLanguages, const QStringList &dictionaries);

// The desktop's spelling layer (enchant, with the user's personal word list that other
// programs share). The dictionary is loaded the first time it is needed, not at start,
// and let go after a minute unused (the verdicts given stay): a program left running all
// day does not hold it while nobody types.
class SpellChecker : public QObject
{
    Q_OBJECT
public:
    explicit SpellChecker(QStringList uiLanguages, QObject *parent = nullptr);
    ~SpellChecker() override;

    // The checker for the desktop's languages, shared by all notes.
    static SpellChecker &forUser();

    // Whether a dictionary for the user's languages is there; loads it.
    bool available();
    // Whether the dictionaries have been looked for.
    bool loaded() const { return m_loaded; }
    // Whether the dictionary is open now.
    bool holdsDictionary() const { return m_dict != nullptr; }
    void setReleaseAfter(int ms) { m_releaseAfterMs = ms; }
    QString language();
    // The spelling engine behind the dictionary ("aspell", "hunspell").
    QString engine();

    // The user's choice; spelling is on where it is wanted and a dictionary is there.
    bool wanted() const { return m_wanted; }
    void setWanted(bool wanted);
    bool isOn() { return m_wanted && available(); }

    bool isCorrect(const QString &word);
    QStringList suggestions(const QString &word, int most = 5);
    // Into the user's personal word list, for every program that reads it.
    void addToDictionary(const QString &word);
    // Taken as correct until the program ends.
    void ignore(const QString &word);

    // Counts the changes that may turn a word's verdict: a word added or ignored, spelling
    // switched on or off.
    quint64 generation() const { return m_generation; }

signals:
    void changed();

private:
    void load();
    bool open();
    void release();
    void releaseWhenUnused();
    // The dictionary, opened again where it was let go; null where there is none.
    EnchantDict *dict();
    void bump();

    QStringList m_uiLanguages;
    EnchantBroker *m_broker = nullptr;
    EnchantDict *m_dict = nullptr;
    QString m_language;
    QString m_engine;
    bool m_loaded = false;
    bool m_wanted = true;
    quint64 m_generation = 1;
    QHash<QString, bool> m_verdicts;
    // Told to each dictionary opened in this run.
    QSet<QString> m_ignored;
    int m_releaseAfterMs = 60000;
    QTimer m_release;
    QElapsedTimer m_sinceUse;
};

} // namespace orvane
