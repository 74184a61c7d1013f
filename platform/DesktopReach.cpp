/*
 * Puts the keep-above, all-desktops and skip-taskbar wishes of a window to an X11 window manager.
 * ApplyDesktopReach writes them as properties on a window that is not mapped, and sends them as
 * messages to the root window for one that is mapped or already counts as visible. A window being
 * shown may get both, because the manager may have read the properties before they changed.
 * Without X11 the call does nothing.
 */
#include "platform/DesktopReach.h"

#include <QGuiApplication>
#include <QWidget>

#include <optional>

// Xlib's macros clash with Qt's names: it comes after every Qt header.
#if ORVANE_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace orvane {

#if ORVANE_HAVE_X11
namespace {

constexpr long StateRemove = 0;
constexpr long StateAdd = 1;
// The desktop number that window managers take to mean every desktop.
constexpr unsigned long AllDesktops = 0xFFFFFFFFul;

Display *displayOf()
{
    // A build with X11 support can still run on another Qt platform, where there is no X display
    // to talk to; the null return makes the caller stop.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

void sendToRoot(Display *d, Window w, Atom type, long a0, long a1, long a2)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = a0;
    e.xclient.data.l[1] = a1;
    e.xclient.data.l[2] = a2;
    e.xclient.data.l[3] = 1;   // a normal program asks
    // Window managers listen on the root window with these two masks, so the event goes there and
    // names the window it concerns in its own field.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

std::optional<unsigned long> cardinalOf(Display *d, Window w, const char *name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::optional<unsigned long> value;
    // Asks for a single 32-bit item; a missing property or one of another type fails these checks
    // and gives an empty result. Xlib hands 32-bit items over as longs, hence the mask, which
    // makes the value comparable with AllDesktops.
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success
        && data && count == 1 && format == 32)
        value = *reinterpret_cast<unsigned long *>(data) & 0xFFFFFFFFul;
    if (data)
        XFree(data);
    return value;
}

// The states a window not yet mapped carries, the others it has kept.
void setStatesOnWindow(Display *d, Window w, const QList<QPair<Atom, bool>> &states)
{
    const Atom netState = XInternAtom(d, "_NET_WM_STATE", False);
    QList<Atom> atoms;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // The current list is read first because the property is replaced as a whole below; states not
    // named by the caller would otherwise be lost.
    if (XGetWindowProperty(d, w, netState, 0, 1024, False, XA_ATOM, &type, &format, &count, &after, &data) == Success
        && data && format == 32)
        for (unsigned long i = 0; i < count; ++i)
            atoms.append(reinterpret_cast<Atom *>(data)[i]);
    if (data)
        XFree(data);
    for (const auto &[atom, on] : states) {
        // Removing before adding keeps a state from being listed twice when this runs again.
        atoms.removeAll(atom);
        if (on)
            atoms.append(atom);
    }
    XChangeProperty(d, w, netState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(atoms.constData()), int(atoms.size()));
}

} // namespace
#endif

void ApplyDesktopReach(QWidget *window, const DesktopReach &reach)
{
#if ORVANE_HAVE_X11
    Display *d = displayOf();
    if (!d || !window)
        return;
    // Asking for the id makes Qt create the native window if there is none yet, so properties can
    // be set before the first show.
    const Window w = Window(window->winId());
    const Atom netState = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom netDesktop = XInternAtom(d, "_NET_WM_DESKTOP", False);
    const QList<QPair<Atom, bool>> states{
        {XInternAtom(d, "_NET_WM_STATE_ABOVE", False), reach.above},
        {XInternAtom(d, "_NET_WM_STATE_SKIP_TASKBAR", False), reach.outOfTaskBar},
        {XInternAtom(d, "_NET_WM_STATE_SKIP_PAGER", False), reach.outOfTaskBar},
    };
    XWindowAttributes attributes{};
    // A failed query counts as not mapped.
    const bool mapped = XGetWindowAttributes(d, w, &attributes) && attributes.map_state != IsUnmapped;
    if (!mapped) {
        setStatesOnWindow(d, w, states);
        if (reach.allWorkspaces) {
            const unsigned long all = AllDesktops;
            XChangeProperty(d, w, netDesktop, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(&all), 1);
        } else {
            // Takes away an all-desktops mark left by an earlier call, so the window does not
            // appear everywhere at its next mapping.
            XDeleteProperty(d, w, netDesktop);
        }
    }
    // Shown, or on its way: the manager may have read the window's own states already.
    if (mapped || window->isVisible()) {
        for (const auto &[atom, on] : states)
            sendToRoot(d, w, netState, on ? StateAdd : StateRemove, long(atom), 0);
        // Leaving all desktops needs a target, so the window goes to the current desktop, or to 0
        // if that cannot be read. A window already on one desktop, say 2, gets no message and
        // stays there.
        if (reach.allWorkspaces)
            sendToRoot(d, w, netDesktop, long(AllDesktops), 1, 0);
        else if (cardinalOf(d, w, "_NET_WM_DESKTOP") == AllDesktops)
            sendToRoot(d, w, netDesktop, long(cardinalOf(d, DefaultRootWindow(d), "_NET_CURRENT_DESKTOP").value_or(0)),
                       1, 0);
    }
    // Xlib buffers requests; flushing sends them now instead of at some later X call.
    XFlush(d);
#else
    Q_UNUSED(window);
    Q_UNUSED(reach);
#endif
}

} // namespace orvane
