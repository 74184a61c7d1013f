/*
 * While it runs, this code writes a JSON snapshot of the visible windows and their text-bearing
 * controls at a steady interval, and obeys commands left in a file beside it. A tick first runs
 * the waiting commands and then writes, so a window closed by a command is normally gone from the
 * snapshot that follows. Triggered actions are queued behind the tick, so their effect shows in a
 * later snapshot. textNeed supplies the size a control's text asks for; write sets it beside the
 * size the control really has.
 */
#include "app/LayoutProbe.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

namespace orvane {

namespace {
QJsonArray rectJson(const QRect &r)
{
    return QJsonArray{r.x(), r.y(), r.width(), r.height()};
}

// A doubled ampersand is a literal one, so it is parked as a control character while the single
// markers are removed: "Save && E&xit" becomes "Save & Exit". Removing every ampersand at once
// would lose the literal one and measure the text too narrow.
QString withoutAccelerators(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

} // namespace

QSize LayoutProbe::textNeed(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->text().isEmpty())
            return {};
        // A wrapping label fits any width, so its present width is taken as given and only the
        // height can turn out too small.
        if (label->wordWrap())
            return {label->width(), label->heightForWidth(label->width())};
        return label->sizeHint();
    }
    // These two are QAbstractButtons as well, so they must be tested before the general button
    // case. Their size hint is used because it counts the indicator beside the text.
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
        auto *box = static_cast<QAbstractButton *>(w);
        return box->text().isEmpty() ? QSize() : box->sizeHint();
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        if (button->text().isEmpty())
            return {};
        // The text and the frame around it; the style's least width of a button is no need.
        const QFontMetrics fm(button->font());
        // An icon adds its width and a gap of 4: a text 60 wide with a 16 wide icon needs 60 + 20
        // + 8 = 88.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return {fm.horizontalAdvance(withoutAccelerators(button->text())) + icon + 8, fm.height() + 2};
    }
    if (auto *group = qobject_cast<QGroupBox *>(w)) {
        if (group->title().isEmpty())
            return {};
        const QFontMetrics fm(group->font());
        return {fm.horizontalAdvance(withoutAccelerators(group->title())) + 12, fm.height()};
    }
    return {};
}

namespace {
QString textOf(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *group = qobject_cast<QGroupBox *>(w))
        return group->title();
    return {};
}
} // namespace

void LayoutProbe::installFromEnvironment(QObject *parent)
{
    const QString path = qEnvironmentVariable("ORVANE_LAYOUT_PROBE");
    if (!path.isEmpty())
        new LayoutProbe(path, parent);
}

LayoutProbe::LayoutProbe(const QString &path, QObject *parent)
    : QObject(parent), m_path(path)
{
    auto *timer = new QTimer(this);
    timer->setInterval(300);
    connect(timer, &QTimer::timeout, this, &LayoutProbe::tick);
    timer->start();
}

void LayoutProbe::tick()
{
    runCommands();
    write();
}

void LayoutProbe::runCommands()
{
    QFile commands(m_path + QStringLiteral(".do"));
    if (!commands.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(commands.readAll()).split(u'\n', Qt::SkipEmptyParts);
    commands.close();
    // Removed before the commands run, so that a tick arriving while a close waits in a dialog's
    // own event loop does not find the same commands again.
    commands.remove();
    for (const QString &line : lines) {
        // "trigger mnuExit" splits into the verb "trigger" and the name "mnuExit"; a bare "close"
        // leaves the name empty, which selects the modal window.
        const QString verb = line.section(u' ', 0, 0);
        const QString name = line.section(u' ', 1).trimmed();
        if (verb == QLatin1String("close") && name.isEmpty()) {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            continue;
        }
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (verb == QLatin1String("close") && top->objectName() == name && top->isVisible()) {
                top->close();
                break;
            }
            if (verb != QLatin1String("trigger"))
                continue;
            QAction *action = top->findChild<QAction *>(name);
            // Actions of hidden windows are passed over, except those of frmMain. The action is
            // also the context of the queued call, so the call is dropped if the action is
            // destroyed first.
            if (action && (top->isVisible() || top->objectName() == QLatin1String("frmMain"))) {
                // Later, so that a modal window it opens does not run inside this tick.
                QTimer::singleShot(0, action, &QAction::trigger);
                break;
            }
        }
    }
}

void LayoutProbe::write()
{
    QJsonArray windows;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip)
            continue;
        QJsonArray controls;
        for (QWidget *w : top->findChildren<QWidget *>()) {
            // findChildren also descends into dialogs owned by this window. Those are top-level
            // widgets with an entry of their own, and their controls belong there.
            if (!w->isVisible() || w->window() != top)
                continue;
            const QSize need = textNeed(w);
            if (need.isEmpty())
                continue;
            // Where the text stands in the control, as its alignment puts it.
            const QRect rect(w->mapTo(top, QPoint(0, 0)), w->size());
            Qt::Alignment align = Qt::AlignCenter;
            if (auto *label = qobject_cast<QLabel *>(w))
                align = label->alignment();
            else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)
                     || qobject_cast<QGroupBox *>(w))
                align = Qt::AlignLeft | Qt::AlignTop;
            // The need is cut to the control's size for placing: a text needing 100 by 17 in a
            // control of 80 by 25 gives a textRect of 80 by 17. The uncut need is written beside
            // it, so the shortfall stays visible.
            const QRect text = QStyle::alignedRect(w->layoutDirection(), align, need.boundedTo(rect.size()), rect);
            controls.append(QJsonObject{
                {QStringLiteral("name"), w->objectName()},
                {QStringLiteral("class"), QString::fromLatin1(w->metaObject()->className())},
                {QStringLiteral("text"), textOf(w)},
                {QStringLiteral("rect"), rectJson(rect)},
                {QStringLiteral("textRect"), rectJson(text)},
                {QStringLiteral("need"), QJsonArray{need.width(), need.height()}},
            });
        }
        const QScreen *screen = top->screen();
        // The frame and screen rectangles are in desktop coordinates, while client and the
        // controls' rectangles count from the window's own top left corner.
        windows.append(QJsonObject{
            {QStringLiteral("name"), top->objectName()},
            {QStringLiteral("class"), QString::fromLatin1(top->metaObject()->className())},
            {QStringLiteral("title"), top->windowTitle()},
            {QStringLiteral("frame"), rectJson(top->frameGeometry())},
            {QStringLiteral("client"), rectJson(QRect(QPoint(0, 0), top->size()))},
            {QStringLiteral("screen"), rectJson(screen ? screen->availableGeometry() : QRect())},
            {QStringLiteral("controls"), controls},
        });
    }
    // QSaveFile replaces the old file at commit, so a reader finds a whole snapshot and not a
    // half-written one. If the file cannot be opened, this snapshot is skipped and the next tick
    // tries again.
    QSaveFile out(m_path);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(QJsonDocument(QJsonObject{{QStringLiteral("windows"), windows}}).toJson(QJsonDocument::Compact));
        out.commit();
    }
}

} // namespace orvane
