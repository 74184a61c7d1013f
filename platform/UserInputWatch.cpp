#include "platform/UserInputWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QtGui/qguiapplication_platform.h>

namespace orvane {

UserInputWatch::UserInputWatch(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
    watchDesktop();
}

bool UserInputWatch::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        // Autorepeat of the key that closed the dialog is not a new press.
        if (event->type() != QEvent::KeyPress || !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            noteAction();
        break;
    default:
        break;
    }
    return false;
}

void UserInputWatch::noteAction()
{
    if (m_acted)
        return;
    m_acted = true;
    emit acted();
}

} // namespace orvane

// Xlib's macros (KeyPress, None, Bool) clash with Qt's names: it comes after every use of those.
#if ORVANE_HAVE_XI2
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#endif

namespace orvane {

UserInputWatch::~UserInputWatch()
{
#if ORVANE_HAVE_XI2
    if (m_display)
        XCloseDisplay(static_cast<Display *>(m_display));
#endif
}

// Presses in other programs never reach this one; the X server's raw input events, read on
// a connection of our own, report every press on the desktop. Only presses made after the
// selection are delivered, so the press that closed the dialog is not among them.
void UserInputWatch::watchDesktop()
{
#if ORVANE_HAVE_XI2
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // The server the program's windows are on, also when it was named by -display.
    QByteArray name;
#if QT_CONFIG(xcb)
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (Display *ours = x11->display())
            name = DisplayString(ours);
#endif
    Display *display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!display)
        return;
    int event = 0, error = 0;
    int major = 2, minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &m_inputOpcode, &event, &error)
        || XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XFlush(display);
    m_display = display;
    auto *notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &UserInputWatch::readDesktop);
#endif
}

void UserInputWatch::readDesktop()
{
#if ORVANE_HAVE_XI2
    auto *display = static_cast<Display *>(m_display);
    while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        XGenericEventCookie *cookie = &e.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != m_inputOpcode)
            continue;
        if (cookie->evtype == XI_RawButtonPress) {
            // Wheel turns come as buttons 4 to 7: scrolling is not choosing a window.
            if (XGetEventData(display, cookie)) {
                const int button = static_cast<XIRawEvent *>(cookie->data)->detail;
                XFreeEventData(display, cookie);
                if (button < 4 || button > 7)
                    noteAction();
            }
        } else if (cookie->evtype == XI_RawKeyPress) {
            bool repeat = false;
            if (XGetEventData(display, cookie)) {
                repeat = static_cast<XIRawEvent *>(cookie->data)->flags & XIKeyRepeat;
                XFreeEventData(display, cookie);
            }
            if (!repeat)
                noteAction();
        }
    }
#endif
}

} // namespace orvane
