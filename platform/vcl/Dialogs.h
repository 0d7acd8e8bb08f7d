#pragma once

#include <QString>

// Message boxes go through one replaceable handler, so tests read the exact
// text a user would see instead of clicking a dialog away.
namespace Dialogs {

enum class MessageKind { Error, Warning, Information };

class MessageHandler
{
public:
    virtual ~MessageHandler() = default;
    virtual void ShowMessage(MessageKind kind, const QString &caption, const QString &text) = 0;
};

// nullptr restores the default, a modal Qt message box.
void SetMessageHandler(MessageHandler *handler);
void ShowMessage(MessageKind kind, const QString &text);

} // namespace Dialogs
