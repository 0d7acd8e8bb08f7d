/*
 * Builds the binary packet a query answer consists of from a list of plain row structs, so tests
 * can fill the dataset without a server. Each row is written field by field in the order of
 * ChtFixture::columns(), and its defaults let a test set just the fields it cares about.
 */
#pragma once

#include "ChtFixture.h"
#include "DataPacket.h"

#include <QByteArray>
#include <QList>

#include <optional>

// One CHT row as the server sends it; empty optionals travel as nulls.
struct ChtRow
{
    QByteArray cliente = "Cliente A", funcionario = "Funcionário A", cht = "00001";
    // Day numbers with the time as fraction: 46009 is 18/12/2025, .375 of a day is 09:00 and .75
    // is 18:00.
    double data = 46009.0, inicio = 46009.375, fim = 46009.75;
    QByteArray status = "P", notaFiscal = "NF1", invoice = "INV1", horasNormais = "8,00", horasExtras = "0,00";
    std::optional<double> valor = 1200.5;
    QByteArray tipoServico = "Consultoria";
    QByteArray cdCliente = "C001", cdFunc = "F001";
};

// The writer gets values without names, so their order here must match the column list. An empty
// list gives a valid packet with no rows.
inline QByteArray chtPacket(const QList<ChtRow> &rows)
{
    Wire::DataPacket::Writer w(ChtFixture::columns());
    for (const ChtRow &r : rows) {
        w.addString(r.cliente);
        w.addString(r.funcionario);
        w.addString(r.cht);
        w.addDateTime(r.data);
        w.addDateTime(r.inicio);
        w.addDateTime(r.fim);
        // Fixed texts for columns the tests don't vary, with the row's two codes in their places
        // between them.
        for (const QByteArray &text : {QByteArray("P-1"), QByteArray("01"), QByteArray("CON"), QByteArray("001"), r.cdCliente,
                                       QByteArray("12.345.678/0001-90"), r.cdFunc})
            w.addString(text);
        w.addString(r.status);
        w.addString(r.notaFiscal);
        w.addString(r.invoice);
        w.addNull();
        w.addString(r.horasNormais);
        w.addString(r.horasExtras);
        // A missing amount travels as null, which is different from an amount of 0.0.
        r.valor ? w.addFloat(*r.valor) : w.addNull();
        w.addString(r.tipoServico);
    }
    return w.finish();
}
