#include "platform/Look.h"

#include <QApplication>
#include <QFrame>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace orvane {

namespace {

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
