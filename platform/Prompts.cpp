/*
 * Maps each button set to its accepting answer, which the prompters return when no user or script
 * answers.
 */
#include "platform/Prompts.h"

namespace orvane {

MessageAnswer DefaultAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel: return MessageAnswer::Ok;
    case MessageButtons::YesNo:
    case MessageButtons::YesCancel: return MessageAnswer::Yes;
    }
    return MessageAnswer::Ok;
}

} // namespace orvane
