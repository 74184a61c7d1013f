#include "platform/Prompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace orvane {

MessageAnswer DialogPrompter::message(MessageKind kind, const QString &text,
                                      MessageButtons buttons, const QString &caption)
{
    QMessageBox box(m_parent);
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

std::optional<QString> DialogPrompter::inputBox(const QString &caption, const QString &prompt,
                                                const QString &proposal)
{
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(proposal);
    // Wide enough to show a whole directory path.
    dialog.setMinimumWidth(460);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

MessageAnswer ScriptedPrompter::message(MessageKind kind, const QString &text,
                                        MessageButtons buttons, const QString &)
{
    messages.append({kind, text, buttons});
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel: return MessageAnswer::Ok;
    case MessageButtons::YesNo:
    case MessageButtons::YesCancel: return MessageAnswer::Yes;
    }
    return MessageAnswer::Ok;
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
