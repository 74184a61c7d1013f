#pragma once

#include "alarm/AlarmTimer.h"

#include <QString>
#include <functional>

class QWidget;

namespace orvane {

// Brings the program and the note window to the front as a ringing alarm
// wants it: both restored from minimized, the note shown even when hidden,
// raised and activated; where the window manager refuses activation, the
// note asks for attention instead.
void BringAlarmToFront(QWidget *mainWindow, QWidget *noteWindow);

// The ringer the main window hands to the scanner: front, beep, notification.
class WindowAlarmRinger final : public AlarmRinger
{
public:
    using WindowFor = std::function<QWidget *(int slot)>;
    using CaptionFor = std::function<QString(int slot)>;
    using Notify = std::function<void(const QString &summary, const QString &body)>;
    using Beep = std::function<void()>;

    WindowAlarmRinger(const NoteBook &table, QWidget *mainWindow, WindowFor windowFor,
                      CaptionFor captionFor, Notify notify, Beep beep = {});

    void ring(int slot) override;
    // One notification for them all; nothing comes to the front, nothing takes the
    // keyboard, as the user may be typing elsewhere.
    void missed(const QList<MissedAlarm> &alarms) override;
    // Told after each ring, for whoever else marks a ringing note.
    void setRang(std::function<void(int slot)> rang) { m_rang = std::move(rang); }
    // Told after missed alarms were reported, likewise.
    void setMissedTold(std::function<void(const QList<MissedAlarm> &)> told) { m_missedTold = std::move(told); }

private:
    const NoteBook &m_table;
    QWidget *m_mainWindow;
    WindowFor m_windowFor;
    CaptionFor m_captionFor;
    Notify m_notify;
    Beep m_beep;
    std::function<void(int slot)> m_rang;
    std::function<void(const QList<MissedAlarm> &)> m_missedTold;
};

} // namespace orvane
