#pragma once

#include <QMargins>
#include <QString>

namespace orvane {

// The frame the window manager gave the main window in the last run. With it a start
// need not wait for the window manager before sizing the notes; a frame remembered wrong
// (another theme, another window manager) is mended as each window is framed.
class FrameMemory
{
public:
    explicit FrameMemory(QString path = defaultPath());
    // In the user's cache folder: it belongs to the desktop, not to the notes.
    static QString defaultPath();

    // Null where nothing is remembered or the file is not one this program wrote.
    QMargins recalled();
    // Written only where it differs from what is remembered, so that a start with the
    // same frame writes nothing.
    void remember(const QMargins &frame);

private:
    QString m_path;
    QMargins m_held;
    bool m_read = false;
};

} // namespace orvane
