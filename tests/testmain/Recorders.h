#pragma once

#include "Dialogs.h"
#include "QtPrinters.h"
#include "Showavi.h"

#include <QString>
#include <QStringList>

// Stands in for the message boxes while alive: records each text a user
// would have read.
class MessageRecorder : public Dialogs::MessageHandler
{
public:
    MessageRecorder() { Dialogs::SetMessageHandler(this); }
    ~MessageRecorder() override { Dialogs::SetMessageHandler(nullptr); }

    void ShowMessage(Dialogs::MessageKind kind, const QString &, const QString &text) override
    {
        kinds.push_back(kind);
        texts.push_back(text);
        if (onShow)
            onShow(text);
    }

    QStringList texts;
    std::vector<Dialogs::MessageKind> kinds;
    std::function<void(const QString &)> onShow;
};

// Stands in for the busy animation while alive: records starts and stops.
class BusyRecorder : public Showavi::BusyIndicator
{
public:
    BusyRecorder() { Showavi::SetBusyIndicator(this); }
    ~BusyRecorder() override { Showavi::SetBusyIndicator(nullptr); }

    void Start(TForm *over, Showavi::TShowAvi kind) override
    {
        events.push_back(QStringLiteral("start %1").arg(int(kind)));
        lastForm = over;
        running = true;
    }
    void Stop() override
    {
        events.push_back(QStringLiteral("stop"));
        running = false;
    }

    QStringList events;
    TForm *lastForm = nullptr;
    bool running = false;
};
