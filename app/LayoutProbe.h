#pragma once

#include <QObject>
#include <QSize>
#include <QString>

class QWidget;

namespace orvane {

// What the end-to-end tests read of the windows as they stand on a real screen. With
// ORVANE_LAYOUT_PROBE naming a file, every few tenths of a second each visible window
// is written there as JSON: its frame, the screen it is on, and each label's, button's
// and group's size beside the size its text needs. A file of the same name plus ".do"
// holds commands, one a line: "trigger NAME" runs the action of that object name,
// "close NAME" closes the window of that object name, "close" the modal one. Without the variable nothing runs.
class LayoutProbe : public QObject
{
public:
    static void installFromEnvironment(QObject *parent);
    // The size the text of a label, button or group box needs; empty for other controls
    // and for those without text.
    static QSize textNeed(QWidget *control);

private:
    LayoutProbe(const QString &path, QObject *parent);
    void tick();
    void runCommands();
    void write();

    QString m_path;
};

} // namespace orvane
