#include "platform/FrameMemory.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>


namespace orvane {

namespace {
// No window manager draws a border wider than this; a larger figure is no frame of ours.
constexpr int MostFrame = 400;
}

FrameMemory::FrameMemory(QString path) : m_path(std::move(path)) {}

QString FrameMemory::defaultPath()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/com.orvane.Notes/window-frame");
}

QMargins FrameMemory::recalled()
{
    if (m_read || m_path.isEmpty())
        return m_held;
    m_read = true;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return m_held;
    const QList<QByteArray> parts = f.read(64).trimmed().split(' ');
    if (parts.size() != 4)
        return m_held;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok || v[i] < 0 || v[i] > MostFrame)
            return m_held;
    }
    m_held = QMargins(v[0], v[1], v[2], v[3]);
    return m_held;
}

void FrameMemory::remember(const QMargins &frame)
{
    if (m_path.isEmpty() || frame.isNull() || recalled() == frame)
        return;
    m_held = frame;
    // A cache: written beside and renamed so that a reader never sees half of it, but
    // not synced; a file lost with the power is a start that waits once more.
    QDir().mkpath(QFileInfo(m_path).path());
    const QString part = m_path + QStringLiteral(".new");
    const QByteArray line = QByteArray::number(frame.left()) + ' ' + QByteArray::number(frame.top()) + ' '
                            + QByteArray::number(frame.right()) + ' ' + QByteArray::number(frame.bottom()) + '\n';
    if (WriteNewFile(part, line, DefaultAccess(), false) && !RenameReplacing(part, m_path))
        RemoveEntry(part);
}

} // namespace orvane
