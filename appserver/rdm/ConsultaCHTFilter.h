#pragma once

#include "KeyList.h"
#include "Variant.h"

#include <QByteArray>
#include <QDate>
#include <QList>

// The checked arguments of GetConsultaCHT: which clients, employees and
// statuses, and the whole days of the CHT date range, both included.
struct ConsultaCHTFilter
{
    KeySelection clients;
    KeySelection employees;
    QByteArray statuses; // distinct letters among P, A, R, N
    QDate firstDay;
    QDate lastDay;

    // Checks the five call arguments (Clientes, Funcionarios, Situacao,
    // DtCHTInicial, DtCHTFinal), values or references. Throws Exception with
    // a message naming the argument at fault; three empty texts and two zero
    // dates, what a client sends before any filter was confirmed, get their
    // own message.
    static ConsultaCHTFilter fromArguments(const QList<Variant> &arguments);
};
