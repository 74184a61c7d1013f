#include "platform/CursorBlink.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace orvane {

CursorBlinkRest::CursorBlinkRest(std::chrono::milliseconds idle, QObject *parent)
    : QObject(parent), m_idle(idle)
{
    m_check.setSingleShot(true);
    connect(&m_check, &QTimer::timeout, this, &CursorBlinkRest::idleCheck);
    m_sinceInput.start();
    m_check.start(m_idle);
    qApp->installEventFilter(this);
}

CursorBlinkRest::~CursorBlinkRest()
{
    if (qApp)
        qApp->removeEventFilter(this);
    wake();
}

bool CursorBlinkRest::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        // Only the time is taken per key: the check runs at most once per idle period.
        m_sinceInput.start();
        if (m_resting) {
            wake();
            m_check.start(m_idle);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CursorBlinkRest::idleCheck()
{
    const qint64 quiet = m_sinceInput.elapsed();
    if (quiet < m_idle.count()) {
        m_check.start(int(m_idle.count() - quiet));
        return;
    }
    rest();
}

void CursorBlinkRest::rest()
{
    if (m_resting)
        return;
    QStyleHints *hints = QGuiApplication::styleHints();
    m_flashTime = hints->cursorFlashTime();
    if (m_flashTime <= 0)
        return;   // the desktop asks for no blinking: nothing to rest from
    m_resting = true;
    // The fields follow the hint at once: the cursor stays shown, its timer stops.
    hints->setCursorFlashTime(0);
}

void CursorBlinkRest::wake()
{
    if (!m_resting)
        return;
    m_resting = false;
    QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

} // namespace orvane
