#pragma once

#include <QString>
#include <optional>

namespace orvane {

enum class MessageKind { Information, Error, Confirmation, Warning };
enum class MessageButtons { Ok, OkCancel, YesNo, YesCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// What Enter answers: the box's default button.
MessageAnswer DefaultAnswer(MessageButtons buttons);

// Modal message boxes and the input box. The program asks through this, so that
// tests can script the answers and read back what was shown.
class Prompter
{
public:
    virtual ~Prompter() = default;
    virtual MessageAnswer message(MessageKind kind, const QString &text,
                                  MessageButtons buttons = MessageButtons::Ok,
                                  const QString &caption = QString()) = 0;
    // Empty when the user cancels.
    virtual std::optional<QString> inputBox(const QString &caption, const QString &prompt,
                                            const QString &proposal) = 0;
};

} // namespace orvane
