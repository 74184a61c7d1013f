#include "app/TrayIcon.h"

#include "app/Primer.h"
#include "notes/Note.h"
#include "shared/Pictures.h"
#include "shared/ProgramState.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>

namespace orvane {

namespace {

// The program's picture with a red bell badge in its lower right corner.
QIcon MarkedIcon(const QIcon &plain)
{
    QIcon marked;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = plain.pixmap(size, size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The badge is laid out on a 32 by 32 grid and scaled to each size: at 16 the factor is
        // 0.5, so the circle's centre lands at 11.5 and its radius becomes 4.25.
        p.scale(size / 32.0, size / 32.0);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(210, 20, 20));
        p.drawEllipse(QPointF(23, 23), 8.5, 8.5);
        p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(23, 18), QPointF(23, 23.5));
        p.drawPoint(QPointF(23, 27.5));
        p.end();
        marked.addPixmap(pixmap);
    }
    return marked;
}

} // namespace

TrayIcon::TrayIcon(TfrmMain &main, Availability available)
    : QObject(&main), m_main(main), m_available(std::move(available)),
      m_menu(std::make_unique<QMenu>()), m_plain(ProgramIcon())
{
    m_menu->setObjectName(QStringLiteral("mnuTray"));
    auto add = [this](const char *name, const QString &caption, std::function<void()> command) {
        QAction *a = m_menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, command = std::move(command)] {
            if (!commandsBlocked())
                command();
        });
        return a;
    };
    m_newNote = add("trayNewNote", tr("&New Note"), [this] { m_main.btnNewClick(); });
    m_menu->addSeparator();
    m_showAll = add("trayShowAll", tr("&Show All"), [this] { m_main.mnuShowAllClick(); });
    m_hideAll = add("trayHideAll", tr("&Hide All"), [this] { m_main.mnuHideAllClick(); });
    m_menu->addSeparator();
    m_mainWindow = add("trayMainWindow", tr("&Main Window"), [this] { m_main.showMainWindow(); });
    m_menu->addSeparator();
    m_exit = add("trayExit", tr("E&xit"), [this] { m_main.btnExitClick(); });
    connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayIcon::menuAboutToShow);

    // A tray host may come up after the program (a panel started late). On X11 the
    // toolkit watches for one and docks the icon when it comes, so the icon is made
    // there anyway: until a tray takes it, it has no window.
    if (m_available() || QGuiApplication::platformName() == QLatin1String("xcb"))
        makeIcon();
}

TrayIcon::~TrayIcon()
{
    qApp->removeEventFilter(this);
    // Deleted by hand because the icon refers to m_menu. As a child object it would go in the base
    // class destructor, after the member m_menu has been destroyed.
    delete m_icon;
}

void TrayIcon::makeIcon()
{
    m_icon = new QSystemTrayIcon(this);
    m_icon->setObjectName(QStringLiteral("trayIcon"));
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            iconClicked();
    });
    // Comes after m_icon is set, as refresh() skips picture and tip without it, and before show(),
    // so that the icon appears with both.
    refresh();
    m_icon->show();
}

bool TrayIcon::commandsBlocked() const
{
    // While a dialog waits for its answer, the main window's commands wait too; once the
    // shutdown has begun, there is nothing left to command.
    return m_main.hasShutDown() || QApplication::activeModalWidget() != nullptr;
}

void TrayIcon::menuAboutToShow()
{
    const bool blocked = commandsBlocked();
    const bool any = notesInUse() > 0;
    m_newNote->setEnabled(!blocked);
    m_showAll->setEnabled(!blocked && any);
    m_hideAll->setEnabled(!blocked && any);
    m_mainWindow->setEnabled(!blocked);
    m_exit->setEnabled(!blocked);
}

int TrayIcon::notesInUse() const
{
    int used = 0;
    for (int s = 1; s <= MaxNotes; ++s)
        if (m_main.state().notes.inUse(s))
            ++used;
    return used;
}

bool TrayIcon::allNotesShown() const
{
    const NoteBook &t = m_main.state().notes;
    bool any = false;
    for (int s = 1; s <= t.count(); ++s) {
        const TfrmNote *w = t.inUse(s) ? m_main.noteWindow(s) : nullptr;
        if (!w)
            continue;
        if (!w->isVisible() || w->isMinimized())
            return false;
        any = true;
    }
    return any;
}

void TrayIcon::iconClicked()
{
    if (commandsBlocked())
        return;
    if (allNotesShown())
        m_main.mnuHideAllClick();
    else
        m_main.mnuShowAllClick();
}

QString TrayIcon::toolTip() const
{
    QString tip = tr("Orvane Notes Pro") + u'\n' + tr("%n Notes", nullptr, m_main.state().notes.count());
    for (const Ringing &r : m_ringing) {
        if (!r.note)
            continue;
        if (r.why == Ringing::Why::Merged)
            tip += u'\n' + tr("Merged with another machine: %1").arg(r.note->windowTitle());
        else if (r.why == Ringing::Why::Kept)
            tip += u'\n' + tr("Kept from another machine: %1").arg(r.note->windowTitle());
        else if (r.missedAt)
            tip += u'\n' + tr("Missed alarm: %1 (%2)").arg(r.note->windowTitle(), DisplayPattern(*r.missedAt));
        else
            tip += u'\n' + tr("Alarm: %1").arg(r.note->windowTitle());
    }
    return tip;
}

void TrayIcon::refresh()
{
    m_ringing.removeIf([](const Ringing &r) { return r.note.isNull(); });
    if (m_ringing.isEmpty())
        qApp->removeEventFilter(this);
    if (!m_icon)
        return;
    // The badge is drawn the first time an alarm needs it.
    if (isMarked() && m_marked.isNull())
        m_marked = MarkedIcon(m_plain);
    m_icon->setIcon(isMarked() ? m_marked : m_plain);
    m_icon->setToolTip(toolTip());
}

void TrayIcon::alarmRang(QWidget *note)
{
    mark(note, false, std::nullopt);
}

void TrayIcon::alarmMissed(QWidget *note, DateTime when)
{
    // Nothing brought the note forward: the next time the user goes to it is seeing it.
    mark(note, true, when);
}

void TrayIcon::noteFromElsewhere(QWidget *note, bool kept)
{
    // As for a ring: the window coming up by itself is not the user seeing it.
    mark(note, false, std::nullopt, kept ? Ringing::Why::Kept : Ringing::Why::Merged);
}

void TrayIcon::mark(QWidget *note, bool leftSince, std::optional<DateTime> missedAt, Ringing::Why why)
{
    if (!note)
        return;
    bool known = false;
    for (Ringing &r : m_ringing) {
        if (r.note == note) {
            r.leftSince = leftSince;
            r.missedAt = missedAt;
            // A ringing alarm is said before a merge.
            if (why != Ringing::Why::Merged || r.why != Ringing::Why::Alarm)
                r.why = why;
            known = true;
        }
    }
    if (!known) {
        m_ringing.append({note, leftSince, missedAt, why});
        connect(note, &QObject::destroyed, this, &TrayIcon::refresh, Qt::QueuedConnection);
    }
    // Seen means the user's own doing: a click or a key in the note, or bringing it
    // back to the front after it lost the focus. The ring's own activation is not that.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    refresh();
}

// The pointer is compared and not followed: this call arrives queued, and the window may have been
// destroyed meanwhile.
void TrayIcon::seen(QWidget *note)
{
    m_ringing.removeIf([note](const Ringing &r) { return r.note == note; });
    refresh();
}

// Only observes: it returns false on every path, so the events go on to their receivers. The type
// test comes first because each event of the application's objects passes through here while an
// alarm rings.
bool TrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress && type != QEvent::WindowActivate
        && type != QEvent::WindowDeactivate)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    QWidget *window = widget->window();
    for (Ringing &r : m_ringing) {
        if (r.note != window)
            continue;
        // Example: the ring activates the note with leftSince false, which is ignored. The user
        // turns to another window, which sets it, and coming back then counts as seen. Child
        // widgets receive activation events as well, hence the comparison with the window. seen()
        // is queued so that the list and the filter don't change while this event is being
        // handled.
        if (type == QEvent::WindowDeactivate && widget == window)
            r.leftSince = true;
        else if (type == QEvent::WindowActivate && widget == window && r.leftSince)
            QMetaObject::invokeMethod(this, [this, window] { seen(window); }, Qt::QueuedConnection);
        else if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress)
            QMetaObject::invokeMethod(this, [this, window] { seen(window); }, Qt::QueuedConnection);
        break;
    }
    return false;
}

} // namespace orvane
