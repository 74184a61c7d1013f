#pragma once

#include <QObject>

namespace orvane {

// Tells when the user presses a key or a mouse button from now on, in this program's
// windows or, on X11, anywhere on the desktop (another program, a window's title bar, the
// window manager's window switcher). Releases and pointer motion do not count: the release
// of the key that closed a dialog is not a new choice.
class UserInputWatch : public QObject
{
    Q_OBJECT
public:
    explicit UserInputWatch(QObject *parent = nullptr);
    ~UserInputWatch() override;

    bool userActed() const { return m_acted; }

signals:
    void acted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void noteAction();
    void watchDesktop();
    void readDesktop();

    bool m_acted = false;
    void *m_display = nullptr;
    int m_inputOpcode = -1;
};

} // namespace orvane
