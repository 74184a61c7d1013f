#include "platform/Look.h"

#include <QApplication>
#include <QFrame>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace orvane {

namespace {

// Marks a window whose text colour ApplyLook chose, so that a change of look updates it.
const char *const kLookSetText = "orvaneLookSetText";

void EnsureFusion()
{
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

bool KeepsOwnFrame(const QWidget *w)
{
    return w->property(kLookKeepsFrame).toBool();
}

void ApplyFrame(QFrame *frame, bool style3D)
{
    if (KeepsOwnFrame(frame))
        return;
    const QFrame::Shape shape = frame->frameShape();
    switch (shape) {
    case QFrame::NoFrame:
        return;
    case QFrame::HLine:
    case QFrame::VLine:
        frame->setFrameShadow(style3D ? QFrame::Sunken : QFrame::Plain);
        return;
    default:
        // The styled panel of Fusion looks the same raised or sunken; the classic shapes
        // draw the bevel the 3D look is about, and a single line when flat.
        if (style3D) {
            frame->setFrameShape(QFrame::WinPanel);
            frame->setFrameShadow(QFrame::Sunken);
        } else {
            frame->setFrameShape(QFrame::Box);
            frame->setFrameShadow(QFrame::Plain);
            frame->setLineWidth(1);
        }
    }
}

} // namespace

void ApplyLook(QWidget *widget, bool style3D)
{
    if (!widget)
        return;
    EnsureFusion();
    // Button face for the 3D look, the window background colour of the colour scheme when
    // flat: both come from the system palette, so high-contrast themes stay readable.
    widget->setBackgroundRole(style3D ? QPalette::Button : QPalette::Base);
    widget->setAutoFillBackground(true);
    // Text drawn straight onto that background (labels, check box and group captions)
    // takes the text colour that belongs to it; a window that chose its own keeps it.
    QPalette p = widget->palette();
    if (!p.isBrushSet(QPalette::Active, QPalette::WindowText) || widget->property(kLookSetText).toBool()) {
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(g, QPalette::WindowText, p.color(g, style3D ? QPalette::ButtonText : QPalette::Text));
        widget->setPalette(p);
        widget->setProperty(kLookSetText, true);
    }
    widget->setProperty(kLookIs3D, style3D);
    if (auto *frame = qobject_cast<QFrame *>(widget))
        ApplyFrame(frame, style3D);
    const auto frames = widget->findChildren<QFrame *>();
    for (QFrame *frame : frames) {
        // Windows of their own (note windows owned by the main window, dialogs) get their
        // look through their own call.
        if (frame->isWindow())
            continue;
        ApplyFrame(frame, style3D);
    }
}

} // namespace orvane
