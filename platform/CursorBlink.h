#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

namespace orvane {

// Lets the text cursor of every field of the program blink only while the user
// works: once no key was pressed and nothing clicked for a while, the cursor stays
// shown without blinking, and the next key or click starts the blinking again, as
// the desktop's own toolkits do. A cursor that blinks for ever wakes the program and
// the display server twice a second while nobody looks.
class CursorBlinkRest : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds DefaultIdle{10000};

    // Watches the whole application from now on; the blinking the desktop asks for
    // comes back when this goes.
    explicit CursorBlinkRest(std::chrono::milliseconds idle = DefaultIdle, QObject *parent = nullptr);
    ~CursorBlinkRest() override;

    bool isResting() const { return m_resting; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void idleCheck();
    void rest();
    void wake();

    const std::chrono::milliseconds m_idle;
    QTimer m_check;
    QElapsedTimer m_sinceInput;
    int m_flashTime = 0;
    bool m_resting = false;
};

} // namespace orvane
