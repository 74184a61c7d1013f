#pragma once

// A note as the note store sees it at a save, without a window, and the bytes of a
// note file as the program writes it.

#include "notes/NoteBook.h"
#include "notes/NoteFile.h"
#include "notes/NoteStore.h"
#include "notes/TextMerge.h"

#include <QByteArray>
#include <QRect>
#include <QString>

namespace orvane::testing {

class FakeView : public NoteView
{
public:
    explicit FakeView(QString text) : m_text(std::move(text)) {}
    QString noteText() const override
    {
        ++reads;
        return m_text;
    }
    bool isTextEmpty() const override { return m_text.isEmpty(); }
    QRect restoredBounds() const override { return {10, 20, 300, 200}; }
    int windowStateDigit() const override { return 0; }
    quint64 textMark() const override { return quint64(qHash(m_text)); }
    void showRecord(const NoteRecord &record) override { m_text = record.text; }
    // As a window does: line by line, so that the edits are tried too.
    void takeMergedText(const QString &text) override
    {
        for (const TextSpanEdit &e : LineEditsBetween(m_text, text))
            m_text.replace(e.position, e.length, e.with);
    }
    QString m_text;
    mutable int reads = 0;   // how often the text was taken
};

// A note held by view, after the book's last one.
inline NoteId AddNote(NoteBook &book, FakeView &view, DateTime updated = {})
{
    const NoteId id = book.add(updated);
    book.setView(id, &view);
    return id;
}

inline QByteArray NoteBytes(const QString &text)
{
    NoteRecord r;
    r.text = text;
    r.updated = *DateTime::encode(2020, 1, 2, 3, 4);
    return FormatNoteFile(r);
}

} // namespace orvane::testing
