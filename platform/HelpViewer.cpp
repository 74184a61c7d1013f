#include "platform/HelpViewer.h"

#include "platform/FileNames.h"
#include "platform/TextLinks.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

namespace orvane {

QString HelpFileFor(const QString &dir, const QString &language)
{
    QString name = language;
    while (!name.isEmpty()) {
        QString path;
        if (ExistsCaseBlind(dir, QStringLiteral("JOTPAD_%1.HLP").arg(name.toUpper()), &path))
            return path;
        const qsizetype cut = name.lastIndexOf(u'_');
        name.truncate(cut < 0 ? 0 : cut);
    }
    return ResolveCaseBlind(dir, QStringLiteral("JOTPAD.HLP"));
}

HelpViewer::HelpViewer(QWidget *parent)
    : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(tr("Orvane Notes Help"));
    m_browser = new QTextBrowser(this);
    // Before anything makes the toolkit read it.
    ExposeTextLinks(m_browser);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(true);
    m_browser->setAccessibleName(tr("Help text"));
    // Tab walks the links and Enter follows one, as in the old help program.
    m_browser->setTextInteractionFlags(Qt::TextBrowserInteraction);
    setCentralWidget(m_browser);
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    close->setContext(Qt::WindowShortcut);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    resize(620, 560);
}

bool HelpViewer::showTopic(const QString &helpFile, const QString &context)
{
    QFile file(helpFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();

    QUrl url = QUrl::fromLocalFile(QFileInfo(helpFile).absoluteFilePath());
    // The file's name does not say HTML, so the type is given; a new source reloads, the
    // same source only moves to the topic.
    if (m_browser->source().adjusted(QUrl::RemoveFragment) != url)
        m_browser->setSource(url, QTextDocument::HtmlResource);
    if (!context.isEmpty()) {
        url.setFragment(context);
        m_browser->setSource(url, QTextDocument::HtmlResource);
        m_browser->scrollToAnchor(context);
    }
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    m_browser->setFocus(Qt::ActiveWindowFocusReason);
    return true;
}

void HelpViewer::quit()
{
    close();
}

void HelpViewer::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_fitted && !event->spontaneous()) {
        m_fitted = true;
        fitToScreen();
        // Once the window manager has framed it, the frame's real size is known; a busy
        // one frames late, so look again a few times while the window is new.
        for (int delay : {300, 1000, 2500}) {
            QTimer::singleShot(delay, this, [this] {
                const QRect area = screen() ? screen()->availableGeometry() : QRect();
                if (area.isValid() && !area.contains(frameGeometry()))
                    fitToScreen();
            });
        }
    }
}

// The designed size is in logical pixels; a small screen or a large scale factor
// leaves less room than that, and a window past the screen's foot hides its text.
void HelpViewer::fitToScreen()
{
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    const QRect inner = geometry();
    const QRect outerNow = frameGeometry();
    QMargins frame(inner.left() - outerNow.left(), inner.top() - outerNow.top(),
                   outerNow.right() - inner.right(), outerNow.bottom() - inner.bottom());
    if (frame.isNull()) {
        // Not framed yet: leave room for a title bar and borders.
        const int title = QFontMetrics(font()).height() + 12;
        frame = QMargins(4, title, 4, 4);
    }
    const QSize room = area.size().shrunkBy(frame);
    resize(size().boundedTo(room));
    QRect outer(QPoint(), size().grownBy(frame));
    outer.moveCenter(area.center());
    move(outer.topLeft());
}

} // namespace orvane
