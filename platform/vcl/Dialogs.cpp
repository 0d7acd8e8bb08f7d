/*
 * Routes messages to the current handler, which starts as a modal message box and can be swapped
 * at run time. One pointer holds the choice for the whole program.
 */
#include "Dialogs.h"

#include "Forms.h"

#include <QApplication>
#include <QMessageBox>

namespace Dialogs {
namespace {

class MessageBoxHandler : public MessageHandler
{
public:
    void ShowMessage(MessageKind kind, const QString &caption, const QString &text) override
    {
        const auto icon = kind == MessageKind::Error     ? QMessageBox::Critical
                          : kind == MessageKind::Warning ? QMessageBox::Warning
                                                         : QMessageBox::Information;
        QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }
};

MessageBoxHandler defaultHandler;
MessageHandler *current = &defaultHandler;

} // namespace

void SetMessageHandler(MessageHandler *handler)
{
    // The handler is not owned: it must stay alive until another, or nullptr, replaces it.
    current = handler ? handler : &defaultHandler;
}

void ShowMessage(MessageKind kind, const QString &text)
{
    // Without an Application object the caption is empty.
    current->ShowMessage(kind, Application ? Application->Title() : QString(), text);
}

} // namespace Dialogs
