/*
 * Keeps the list of notes and announces changes to it through signals. A note is known by a
 * lasting id and by a slot, its place in the list counted from 1; 0 means no note in both. The
 * entry itself holds the times, alarm, repeat and options, while text, bounds and window state are
 * read from the note's view when asked for. Changes go by id: the entry is looked up, altered, and
 * then the signal is sent, so listeners find the new values in place.
 */
#include "notes/NoteBook.h"

namespace orvane {

NoteBook::NoteBook(QObject *parent) : QObject(parent)
{
    // Room for every note at once: an entry held by reference stays put while notes are added.
    m_notes.reserve(MaxNotes);
}

int NoteBook::slotOf(NoteId id) const
{
    if (id == 0)
        return 0;
    for (std::size_t i = 0; i < m_notes.size(); ++i)
        if (m_notes[i].id == id)
            return int(i) + 1;
    return 0;
}

// The pointer is good only until a note is removed: erasing moves later entries down, so it could
// then point at another note.
NoteEntry *NoteBook::find(NoteId id)
{
    const int s = slotOf(id);
    return s ? &slot(s) : nullptr;
}

const NoteEntry *NoteBook::find(NoteId id) const
{
    const int s = slotOf(id);
    return s ? &slot(s) : nullptr;
}

QString NoteBook::text(int s) const
{
    const NoteView *v = inUse(s) ? slot(s).view : nullptr;
    return v ? v->noteText() : QString();
}

// A note without a view counts as empty, as does a slot not in use.
bool NoteBook::isEmpty(int s) const
{
    const NoteView *v = inUse(s) ? slot(s).view : nullptr;
    return !v || v->isTextEmpty();
}

QRect NoteBook::bounds(int s) const
{
    const NoteView *v = inUse(s) ? slot(s).view : nullptr;
    return v ? v->restoredBounds() : QRect();
}

int NoteBook::stateDigit(int s) const
{
    const NoteView *v = inUse(s) ? slot(s).view : nullptr;
    return v ? v->windowStateDigit() : 0;
}

NoteRecord NoteBook::record(int s) const
{
    NoteRecord note;
    if (!inUse(s))
        return note;
    const NoteEntry &e = slot(s);
    note.text = text(s);
    note.bounds = bounds(s);
    note.state = stateDigit(s);
    note.updated = e.updated;
    note.alarm = e.alarm;
    note.repeat = e.repeat;
    return note;
}

NoteId NoteBook::add(DateTime updated)
{
    if (isFull())
        return 0;
    NoteEntry entry;
    // Counting up, rather than reusing a free number, keeps the id of a removed note from naming a
    // later one.
    entry.id = ++m_lastId;
    entry.updated = updated;
    m_notes.push_back(entry);
    const NoteId id = entry.id;
    emit added(id);
    return id;
}

NoteId NoteBook::add(const NoteRecord &record, ChangeSource source)
{
    const NoteId id = add(record.updated);
    // The added signal has gone out by now, so a view that a listener set during it receives the
    // record here.
    if (id)
        apply(id, record, source);
    return id;
}

void NoteBook::apply(NoteId id, const NoteRecord &record, ChangeSource source)
{
    NoteEntry *e = find(id);
    if (!e)
        return;
    e->updated = record.updated;
    e->alarm = record.alarm;
    e->repeat = record.repeat;
    // Without a view, the record's text, bounds and state are dropped, since the entry has no copy
    // of them.
    if (e->view)
        e->view->showRecord(record);
    emit changed(id, NoteAspect::Text | NoteAspect::Bounds | NoteAspect::Alarm | NoteAspect::Updated, source);
}

void NoteBook::takeMergedText(NoteId id, const QString &text, ChangeSource source)
{
    NoteEntry *e = find(id);
    if (!e || !e->view)
        return;
    e->view->takeMergedText(text);
    emit changed(id, NoteAspect::Text, source);
}

void NoteBook::setView(NoteId id, NoteView *view)
{
    if (NoteEntry *e = find(id))
        e->view = view;
}

void NoteBook::remove(NoteId id)
{
    const int s = slotOf(id);
    if (!s)
        return;
    m_notes.erase(m_notes.begin() + (s - 1));
    // The slot sent is the former one: with ids 5, 7, 9, removing 7 sends slot 2, which 9 now
    // holds.
    emit removed(id, s);
    emit orderChanged();
}

void NoteBook::removeAll()
{
    // Taking notes from the back leaves the slots of the remaining ones unchanged at each signal.
    while (!m_notes.empty()) {
        const NoteId id = m_notes.back().id;
        const int s = count();
        m_notes.pop_back();
        emit removed(id, s);
    }
    emit orderChanged();
}

void NoteBook::tellChanged(NoteId id, NoteAspects what, ChangeSource source)
{
    if (slotOf(id))
        emit changed(id, what, source);
}

void NoteBook::setUpdated(NoteId id, DateTime moment, ChangeSource source)
{
    if (NoteEntry *e = find(id)) {
        e->updated = moment;
        emit changed(id, NoteAspect::Updated, source);
    }
}

void NoteBook::setAlarm(NoteId id, DateTime alarm, const QString &repeat, ChangeSource source)
{
    if (NoteEntry *e = find(id)) {
        e->alarm = alarm;
        e->repeat = repeat;
        emit changed(id, NoteAspect::Alarm, source);
    }
}

void NoteBook::setOptions(NoteId id, const NoteOptions &options, ChangeSource source)
{
    NoteEntry *e = find(id);
    // Setting equal options sends no signal, unlike setAlarm and setUpdated, which announce even
    // an unchanged value.
    if (!e || e->options == options)
        return;
    e->options = options;
    emit changed(id, NoteAspect::Options, source);
}

} // namespace orvane
