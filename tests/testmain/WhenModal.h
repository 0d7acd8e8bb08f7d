#pragma once

#include "Forms.h"

#include <QTimer>

#include <functional>

// Plays the user in a modal form: once the form that `reference` names is up
// modally, runs `act` on it (which usually closes it). The reference is read
// at each look, as a module sets it only when it creates the form.
template<class Form>
void whenModal(Form *const &reference, std::function<void(Form &)> act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &reference, act] {
        Form *form = reference;
        if (!form || !form->IsModal())
            return;
        poll->stop();
        poll->deleteLater();
        act(*form);
    });
    poll->start(5);
}
