#pragma once

#include "ChtStatus.h"
#include "Variant.h"

#include <QDate>
#include <QList>
#include <QStringList>

// Which keys a list argument selects: all of them, or exactly `keys`.
struct KeySelection
{
    bool all = true;
    QStringList keys; // distinct, in the order first given
};

// The checked arguments of GetConsultaCHT: which clients, employees and
// statuses, and the whole days of the CHT date range, both included.
struct ConsultaCHTFilter
{
    KeySelection clients;
    KeySelection employees;
    QList<Cht::Status> statuses; // distinct
    QDate firstDay;
    QDate lastDay;

    // Checks the five call arguments (Clientes, Funcionarios, Situacao,
    // DtCHTInicial, DtCHTFinal), values or references. Throws Exception with
    // a message naming the argument at fault; three empty texts and two zero
    // dates, what a client sends before any filter was confirmed, get their
    // own message.
    static ConsultaCHTFilter fromArguments(const QList<Variant> &arguments);
};
