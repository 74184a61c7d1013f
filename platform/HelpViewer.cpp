#include "platform/HelpViewer.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace orvane {

HelpViewer::HelpViewer(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Orvane Notes Help"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(true);
    m_browser->setAccessibleName(QStringLiteral("Help text"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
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
    return true;
}

void HelpViewer::quit()
{
    close();
}

} // namespace orvane
