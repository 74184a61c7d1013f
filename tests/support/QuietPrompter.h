#pragma once

// A prompter for runs with no window: every box is answered with its default and what
// it said is kept for the test to look at.

#include "platform/Prompts.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvane::testing {

class QuietPrompter final : public Prompter
{
public:
    MessageAnswer message(MessageKind, const QString &text, MessageButtons buttons, const QString &) override
    {
        said << text;
        return DefaultAnswer(buttons);
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return {}; }
    QStringList said;
};

} // namespace orvane::testing
