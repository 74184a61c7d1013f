#include "app/ViewSettings.h"

#include "app/Primer.h"
#include "notes/Note.h"
#include "platform/Look.h"
#include "tools/FontChoice.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace orvane {

QColor ColorFromWin(qint32 value)
{
    const quint32 v = quint32(value);
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

void ApplyViewSettings(ProgramState &state, TfrmMain &main, int first, int last)
{
    const SettingsRecord &rec = state.settings;
    NoteTable &table = state.table;

    if (table.inUse(1)) {
        if (auto *note = dynamic_cast<TfrmNote *>(table.slot(1).window))
            state.labelHeight = quint8(note->lblDateTime->height() & 0xff);
    }
    const LookValues look = LookFor(rec.style3D, rec.dateTime, state.labelHeight);
    main.applyLook(look);
    state.memoMargins = look.margins;

    const QColor textColor = ColorFromWin(rec.textColor);
    const QColor noteColor = ColorFromWin(rec.noteColor);
    const auto scroll = ScrollModeFor(rec.scrollBarMode);
    const QString family = InstalledFamily(rec.fontName);

    for (int s = first; s >= 1 && s <= last && s <= MaxNotes; ++s) {
        if (!table.inUse(s))
            continue;
        auto *w = dynamic_cast<TfrmNote *>(table.slot(s).window);
        if (!w)
            continue;
        ApplyLook(w, rec.style3D);
        QFont font = w->txtNote->font();
        font.setFamily(family);
        if (rec.fontSize > 0)
            font.setPointSize(rec.fontSize);
        font.setBold(rec.bold);
        font.setItalic(rec.italic);
        w->lblDateTime->move(state.memoMargins.left, w->lblDateTime->y());
        w->lblDateTime->setVisible(rec.dateTime);
        if (scroll) {
            w->txtNote->setVerticalScrollBarPolicy(scroll->vertical ? Qt::ScrollBarAlwaysOn
                                                                    : Qt::ScrollBarAlwaysOff);
            w->txtNote->setHorizontalScrollBarPolicy(scroll->horizontal ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff);
            w->txtNote->setLineWrapMode(scroll->wordWrap ? QPlainTextEdit::WidgetWidth
                                                         : QPlainTextEdit::NoWrap);
        }
        w->txtNote->setFont(font);
        w->applyColours(look, textColor, noteColor);
        w->FormResize();
    }
}

} // namespace orvane
