#include "platform/Prompter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

// A box asks for the user's answer: the wait cursor of the work that asked is set
// aside while it is up, and comes back after.
class CursorLifted
{
public:
    CursorLifted()
    {
        while (QApplication::overrideCursor()) {
            QApplication::restoreOverrideCursor();
            ++m_count;
        }
    }
    ~CursorLifted()
    {
        for (int i = 0; i < m_count; ++i)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }

private:
    int m_count = 0;
};

} // namespace

namespace {

// A window that is not on the screen (the main window during start-up) is no place to
// centre on: its position is still the top-left corner.
QWidget *visibleOwner(QWidget *parent)
{
    QWidget *w = parent ? parent->window() : nullptr;
    return w && w->isVisible() && !w->isMinimized() ? w : nullptr;
}

// Centres a box that has its size on its owner, or on the screen without one, and
// keeps it inside the screen's available area.
void centre(QWidget *box, QWidget *owner)
{
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), box->frameGeometry().size());
    if (frame.size() == box->size()) {
        // Not framed yet: a title bar's room above the client area.
        const int title = box->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        frame.setHeight(frame.height() + title);
    }
    // A maximised owner covers the area, though its frame may still have the normal size
    // while the window manager is at work.
    const bool coversArea = owner && (owner->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    frame.moveCenter(owner && !coversArea ? owner->frameGeometry().center() : area.center());
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    box->move(frame.topLeft());
}

// Width the caption needs in the title bar: its text plus room for the icon and the
// frame's buttons.
int captionWidth(const QWidget *box, const QString &caption)
{
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const int buttons = 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return QFontMetrics(titleFont).horizontalAdvance(caption) + buttons;
}

// The box settles its size only as it is shown; centred then, before it is on the screen.
// An owner still on its way to its place (a main window just shown, which the window
// manager frames and the program then moves to its stored bounds) is followed there, until
// the user moves the box.
class CentredMessageBox : public QMessageBox
{
public:
    CentredMessageBox(QWidget *owner) : QMessageBox(owner), m_owner(owner)
    {
        if (owner)
            owner->installEventFilter(this);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        place();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_owner && isVisible()
            && (event->type() == QEvent::Move || event->type() == QEvent::Resize) && !movedByUser())
            place();
        return QMessageBox::eventFilter(watched, event);
    }

private:
    void place()
    {
        centre(this, m_owner);
        m_placedAt = pos();
    }

    // The window manager's frame shifts the box by its title bar at most.
    bool movedByUser() const
    {
        return (pos() - m_placedAt).manhattanLength() > 2 * style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
    }

    QPointer<QWidget> m_owner;
    QPoint m_placedAt;
};

} // namespace

InputBox::InputBox(const QString &caption, const QString &prompt, const QString &proposal,
                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("InputBox"));
    setWindowTitle(caption);
    m_prompt = new QLabel(prompt, this);
    m_prompt->setObjectName(QStringLiteral("inputPrompt"));
    m_prompt->setTextFormat(Qt::PlainText);
    m_edit = new QLineEdit(proposal, this);
    m_edit->setObjectName(QStringLiteral("inputEdit"));
    m_edit->setMaxLength(255);
    m_prompt->setBuddy(m_edit);
    // The prompt starts and ends with a line break; the name is its text.
    m_edit->setAccessibleName(prompt.simplified());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    connect(m_edit, &QLineEdit::textChanged, this, &InputBox::fitToText);
    fitToText();
}

QString InputBox::text() const
{
    return m_edit->text();
}

// Wide enough for its caption, its prompt and the whole entry (a directory path), and
// never wider than the screen.
void InputBox::fitToText()
{
    const QFontMetrics fm(m_edit->font());
    const QMargins m = layout()->contentsMargins();
    // The edit's frame and inner margins, taken from the style's own size of an empty edit.
    const int editChrome = m_edit->sizeHint().width() - fm.horizontalAdvance(QLatin1Char('x')) * 17;
    const int forText = fm.horizontalAdvance(m_edit->text()) + qMax(editChrome, 16) + fm.averageCharWidth();
    int wanted = std::max({int(MinimumWidth), forText + m.left() + m.right(),
                       m_prompt->sizeHint().width() + m.left() + m.right(),
                       captionWidth(this, windowTitle())});
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s)
        wanted = qMin(wanted, s->availableGeometry().width() - 16);
    if (wanted > width() || !m_sized) {
        m_sized = true;
        setMinimumWidth(wanted);
        resize(wanted, sizeHint().height());
    }
}

void InputBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_edit->setFocus(Qt::ActiveWindowFocusReason);
    m_edit->selectAll();
    centre(this, visibleOwner(parentWidget()));
}

MessageAnswer DialogPrompter::message(MessageKind kind, const QString &text,
                                      MessageButtons buttons, const QString &caption)
{
    // A parent that is not on the screen would place the box at its own top-left corner.
    if (m_stopped)
        return DefaultAnswer(buttons);
    CentredMessageBox box(visibleOwner(m_parent));
    m_open = &box;
    box.setWindowTitle(caption.isEmpty() ? QApplication::applicationDisplayName() : caption);
    box.setText(text);
    switch (kind) {
    case MessageKind::Information: box.setIcon(QMessageBox::Information); break;
    case MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    case MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
    }
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case MessageButtons::YesCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    const CursorLifted lifted;
    switch (box.exec()) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    default: break;
    }
    // Esc on a box without Cancel closes it as its escape button would.
    if (buttons == MessageButtons::YesNo && box.clickedButton() == nullptr)
        return MessageAnswer::No;
    return MessageAnswer::Ok;
}

void DialogPrompter::stopAsking()
{
    m_stopped = true;
    if (!m_open)
        return;
    if (auto *box = qobject_cast<QMessageBox *>(m_open.data())) {
        QAbstractButton *answer = box->defaultButton();
        if (!answer && !box->buttons().isEmpty())
            answer = box->buttons().constFirst();
        if (answer) {
            answer->click();
            return;
        }
    }
    m_open->reject();
}

std::optional<QString> DialogPrompter::inputBox(const QString &caption, const QString &prompt,
                                                const QString &proposal)
{
    if (m_stopped)
        return std::nullopt;
    InputBox dialog(caption, prompt, proposal, visibleOwner(m_parent));
    m_open = &dialog;
    const CursorLifted lifted;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.text();
}

MessageAnswer ScriptedPrompter::message(MessageKind kind, const QString &text,
                                        MessageButtons buttons, const QString &)
{
    messages.append({kind, text, buttons});
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return DefaultAnswer(buttons);
}

std::optional<QString> ScriptedPrompter::inputBox(const QString &, const QString &prompt,
                                                  const QString &proposal)
{
    inputProposals.append(proposal);
    inputPrompts.append(prompt);
    if (!m_inputs.isEmpty())
        return m_inputs.takeFirst();
    return std::nullopt;
}

} // namespace orvane
