#pragma once

#include "platform/DateTime.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace orvane {

class TfrmMain;

// The program's icon in the desktop's system tray, where there is one: the note
// count as its tip, a click that shows all notes (or hides them when all are up),
// and a menu of the main window's own commands. A ringing alarm marks the icon
// until its note has been seen; so does one that fell due unseen. Without a tray
// it shows nothing; a tray that comes up later is found.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    using Availability = std::function<bool()>;
    explicit TrayIcon(TfrmMain &main, Availability available = &QSystemTrayIcon::isSystemTrayAvailable);
    ~TrayIcon() override;

    // The icon is made: in the tray, or docking as soon as a tray comes.
    bool isShown() const { return m_icon != nullptr; }
    QString toolTip() const;
    QMenu *menu() const { return m_menu.get(); }
    bool isMarked() const { return !m_ringing.isEmpty(); }

    // A click on the icon.
    void iconClicked();
    // The alarm of this note window rang.
    void alarmRang(QWidget *note);
    // The alarm of this note window fell due at that minute while no scan saw it.
    void alarmMissed(QWidget *note, DateTime when);
    // A note came in from another machine: merged into the note, or kept beside it as
    // its other version. Marked until the user goes to it.
    void noteFromElsewhere(QWidget *note, bool kept);
    // Tip and picture again, after the notes changed.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Ringing {
        QPointer<QWidget> note;
        bool leftSince = false;   // the note lost the focus after it rang
        std::optional<DateTime> missedAt;   // fell due unseen, at that minute
        enum class Why { Alarm, Merged, Kept } why = Why::Alarm;
    };
    void mark(QWidget *note, bool leftSince, std::optional<DateTime> missedAt, Ringing::Why why = Ringing::Why::Alarm);
    void makeIcon();
    void menuAboutToShow();
    bool commandsBlocked() const;
    void seen(QWidget *note);
    bool allNotesShown() const;
    int notesInUse() const;

    TfrmMain &m_main;
    Availability m_available;
    std::unique_ptr<QMenu> m_menu;
    QAction *m_newNote = nullptr;
    QAction *m_showAll = nullptr;
    QAction *m_hideAll = nullptr;
    QAction *m_mainWindow = nullptr;
    QAction *m_exit = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
    QIcon m_plain;
    QIcon m_marked;
    QList<Ringing> m_ringing;
};

} // namespace orvane
