#pragma once

#include "platform/Prompts.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;

namespace orvane {

// The input box: caption, prompt, an edit holding a proposal, OK and Cancel. It is as
// wide as its caption, prompt and entry need (at least MinimumWidth), within the screen.
class InputBox : public QDialog
{
public:
    static constexpr int MinimumWidth = 460;
    InputBox(const QString &caption, const QString &prompt, const QString &proposal,
             QWidget *parent = nullptr);
    QString text() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitToText();
    QLabel *m_prompt = nullptr;
    QLineEdit *m_edit = nullptr;
    bool m_sized = false;
};

// Real modal boxes (QMessageBox, InputBox); captions default to the application title.
class DialogPrompter final : public Prompter
{
public:
    explicit DialogPrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    MessageAnswer message(MessageKind kind, const QString &text, MessageButtons buttons,
                          const QString &caption) override;
    std::optional<QString> inputBox(const QString &caption, const QString &prompt,
                                    const QString &proposal) override;
    // The program is ending with no one to answer: the open box closes as its default
    // button (an input box as Cancel) would, and every later one is answered so unseen.
    void stopAsking();

private:
    QPointer<QWidget> m_parent;
    QPointer<QDialog> m_open;
    bool m_stopped = false;
};

// For tests: answers from a queue, records every text it was shown.
class ScriptedPrompter final : public Prompter
{
public:
    struct Shown {
        MessageKind kind;
        QString text;
        MessageButtons buttons;
    };

    void queueAnswer(MessageAnswer a) { m_answers.append(a); }
    // An empty optional answers the input box with Cancel.
    void queueInput(std::optional<QString> entry) { m_inputs.append(entry); }

    MessageAnswer message(MessageKind kind, const QString &text, MessageButtons buttons,
                          const QString &caption) override;
    std::optional<QString> inputBox(const QString &caption, const QString &prompt,
                                    const QString &proposal) override;

    QList<Shown> messages;          // every message box, in order
    QStringList inputProposals;     // the proposal of every input box, in order
    QStringList inputPrompts;

private:
    QList<MessageAnswer> m_answers;
    QList<std::optional<QString>> m_inputs;
};

} // namespace orvane
