#include "tests/syncsim/Machine.h"

#include "notes/NoteDirectoryWatcher.h"
#include "notes/NoteSession.h"
#include "notes/NoteStore.h"
#include "shared/ProgramState.h"

#include <QDir>
#include <QFileInfo>

namespace orvane::syncsim {

Machine::Machine(QChar letter, const QString &dir, qint64 skewMs, const qint64 &simulatedNowMs)
    : m_letter(letter), m_dir(dir.endsWith(u'/') ? dir : dir + u'/'), m_skewMs(skewMs),
      m_simulatedNowMs(simulatedNowMs), m_clock(DateTime::fromMSecs(simulatedNowMs + skewMs)),
      m_folder(letter, m_dir,
               [this] { return m_clock.now().msecs(); },
               [this] { return m_simulatedNowMs; })
{
}

Machine::~Machine() = default;

void Machine::tick()
{
    m_clock.set(DateTime::fromMSecs(m_simulatedNowMs + m_skewMs));
    // What the program left for later waits on its clock, and a timer of real time.
    if (m_session && m_session->directory())
        m_session->directory()->lookAgain();
}

void Machine::start()
{
    QObject::connect(&m_book, &NoteBook::added, &m_book, [this](NoteId id) {
        m_views.emplace_back(QString());
        m_book.setView(id, &m_views.back());
    });
    m_state = std::make_unique<ProgramState>(m_dir, m_book, m_clock, m_prompter, m_drives);
    // The waits are the program's own code paths with no time in them: a simulated
    // minute passes between two events, far more than the quiet times.
    m_state->syncTimings.settleMs = 0;
    m_state->syncTimings.quietMs = 0;
    m_state->syncTimings.retimeWaitMs = 0;
    // Measured in real milliseconds since a write; here every arrival would fall in it,
    // where on real machines one comes minutes later.
    m_state->syncTimings.sameTimeMs = 0;
    m_state->alarmScanFile.clear();
    m_session = std::make_unique<NoteSession>(*m_state, m_dir + QStringLiteral("Memory"));
    NoteStore &store = m_session->store();
    for (int n = 1, files = store.countNoteFiles(); n <= files; ++n)
        m_book.add(store.load(n, m_clock.now()).note, ChangeSource::Loaded);
    m_book.loading = false;
    NoteDirectoryWatcher *watcher = m_session->follow();
    watcher->removeGone = [this](NoteId id) { m_book.remove(id); };
    QObject::connect(watcher, &NoteDirectoryWatcher::merged, &m_book, [this] { ++m_merges; });
    watcher->start();
}

void Machine::type(int slot, const QString &word, int line, bool ownLine)
{
    auto *view = static_cast<testing::FakeView *>(m_book.slot(slot).view);
    QStringList lines = view->m_text.split(u'\n');
    line = qBound(0, line, int(lines.size()));
    if (ownLine || line >= lines.size())
        lines.insert(qMax(1, line), word);
    else
        lines[line] += u' ' + word;
    view->m_text = lines.join(u'\n');
    // As the note window does on each key.
    m_book.slot(slot).updated = m_clock.now();
    m_book.tellChanged(m_book.idAt(slot), NoteAspect::Text, ChangeSource::Typed);
}

void Machine::addNote(const QString &text)
{
    const NoteId id = m_book.add(m_clock.now());
    if (!id)
        return;
    auto *view = static_cast<testing::FakeView *>(m_book.find(id)->view);
    view->m_text = text;
    m_book.tellChanged(id, NoteAspect::Text, ChangeSource::Typed);
}

void Machine::deleteNote(int slot)
{
    // As the Delete command does once confirmed.
    m_session->store().deleteAndRenumber(slot, m_book.count());
    m_book.remove(m_book.idAt(slot));
}

QString Machine::fileOf(int slot) const
{
    return QFileInfo(m_session->store().ownedFiles().value(slot)).fileName();
}

QStringList Machine::texts() const
{
    QStringList out;
    for (int s = 1; s <= m_book.count(); ++s)
        out << m_book.text(s);
    return out;
}

} // namespace orvane::syncsim
