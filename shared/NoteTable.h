#pragma once

#include "platform/DateTime.h"

#include <QRect>
#include <QString>
#include <array>

namespace orvane {

// What the note table needs of a note's window; the note window implements it.
class NoteView
{
public:
    virtual ~NoteView() = default;
    virtual QString noteText() const = 0;
    // Left, top, width and height of the outer frame in the normal state.
    virtual QRect restoredBounds() const = 0;
    // 0 normal, 1 minimized, 2 maximized.
    virtual int windowStateDigit() const = 0;
};

inline constexpr int MaxNotes = 100;
inline const QString EmptyRepeatPattern = QStringLiteral("00000000");

struct NoteSlot
{
    NoteView *window = nullptr;
    qint16 state = 0;                       // 0 free, s in use, negative while deleted
    DateTime updated;
    DateTime alarm = DateTime::noAlarm();
    QString repeat = EmptyRepeatPattern;    // "1"/"0": repeat box, then Sunday..Saturday
};

// The program-wide note table: slots 1..100 (slot 0 unused) and the values beside it.
class NoteTable
{
public:
    NoteSlot &slot(int s) { return m_slots.at(std::size_t(s)); }
    const NoteSlot &slot(int s) const { return m_slots.at(std::size_t(s)); }
    bool inUse(int s) const { return s >= 1 && s <= MaxNotes && m_slots[std::size_t(s)].state > 0; }

    int count = 0;                  // used slots are exactly 1..count
    int nextFileNumber = 1;
    int currentSlot = 0;
    bool loading = true;
    bool saving = false;
    bool layout = false;
    bool listKey = true;
    QRect newNoteBounds{0, 0, 400, 300};

private:
    std::array<NoteSlot, MaxNotes + 1> m_slots{};
};

} // namespace orvane
