/*
 * Makes a due alarm seen and heard, and reports alarms that were missed. The scanner calls
 * missed() before it rings anything; ring() then raises the windows, beeps, sends a notification
 * and finally tells its listener. Window, caption and notification come through callbacks that may
 * be empty, in which case that part is skipped or left blank.
 */
#include "alarm/AlarmRinging.h"

#include "alarm/DesktopNotifier.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

namespace orvane {

void BringAlarmToFront(QWidget *mainWindow, QWidget *noteWindow)
{
    if (mainWindow && (mainWindow->windowState() & Qt::WindowMinimized))
        mainWindow->setWindowState(mainWindow->windowState() & ~Qt::WindowMinimized);
    // A main window that is hidden stays hidden; only the note is shown regardless.
    if (mainWindow && mainWindow->isVisible())
        mainWindow->raise();
    if (!noteWindow)
        return;
    // Maximized and full-screen are cleared as well, so the note returns at its normal size.
    noteWindow->setWindowState(noteWindow->windowState()
                               & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    noteWindow->show();
    noteWindow->raise();
    noteWindow->activateWindow();
    QApplication::alert(noteWindow);
}

// The table is kept by reference and must outlive the ringer. Without a beep of its own it uses
// the application's, so m_beep can be called unchecked.
WindowAlarmRinger::WindowAlarmRinger(const NoteBook &table, QWidget *mainWindow, WindowFor windowFor,
                                     CaptionFor captionFor, Notify notify, Beep beep)
    : m_table(table), m_mainWindow(mainWindow), m_windowFor(std::move(windowFor)),
      m_captionFor(std::move(captionFor)), m_notify(std::move(notify)),
      m_beep(beep ? std::move(beep) : Beep([] { QApplication::beep(); }))
{
}

void WindowAlarmRinger::ring(int slot)
{
    BringAlarmToFront(m_mainWindow, m_windowFor ? m_windowFor(slot) : nullptr);
    m_beep();
    if (m_notify) {
        const QString caption = m_captionFor ? m_captionFor(slot) : QString();
        m_notify(caption, DesktopNotifier::alarmBody(DisplayPattern(m_table.slot(slot).alarm)));
    }
    if (m_rang)
        m_rang(slot);
}

void WindowAlarmRinger::missed(const QList<MissedAlarm> &alarms)
{
    if (alarms.isEmpty())
        return;
    if (m_notify) {
        QStringList lines;
        for (const MissedAlarm &a : alarms)
            lines << DesktopNotifier::missedLine(m_captionFor ? m_captionFor(a.slot) : QString(),
                                                 DisplayPattern(a.when));
        m_notify(DesktopNotifier::missedSummary(int(alarms.size())), lines.join(u'\n'));
    }
    if (m_missedTold)
        m_missedTold(alarms);
}

} // namespace orvane
