/*
 * Fills a database that already has its tables with the fixed rows the query tests are written
 * against: clients, employees and service types first, then the CHTs that refer to them. load()
 * sends each row through insert(), which raises on the first statement that fails, so a
 * half-filled fixture doesn't go unnoticed. The ids and texts expected in tst_ConsultaCHT.cpp
 * follow from these rows: a changed date, name or status here shifts results there.
 */
#include "SampleChts.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

namespace {

// Table and column names are literals of this file and go into the statement text. The values are
// bound in column order, so a key such as X'1 needs no escaping. Two columns give VALUES (?,?).
void insert(QSqlDatabase &database, const QString &table, const QStringList &columns, const QVariantList &values)
{
    QSqlQuery query(database);
    const QStringList placeholders(columns.size(), QStringLiteral("?"));
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.join(u','), placeholders.join(u',')));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw std::runtime_error(("fixture " + table + ": " + query.lastError().text()).toStdString());
}

// A NULL typed as text; seq 9 binds it to its date and number columns as well.
const QVariant null = QVariant(QMetaType(QMetaType::QString));

struct Cht
{
    const char *proposal, *seq, *client, *employee, *inclusion, *status;
};

// Columns not given here get the values of `fullRow` or stay NULL (seq 9).
const Cht chts[] = {
    {"2024/000001", "00001", "000001", "F1", "2024-03-09 23:59:59", "P"}, // the second before the range
    {"2024/000001", "00002", "000001", "F1", "2024-03-10 00:00:00", "P"}, // the range's first instant
    {"2024/000001", "00003", "000002", "F2", "2024-03-10 00:00:00", "A"},
    {"2024/000001", "00004", "000001", "F2", "2024-03-15 10:00:00", "R"},
    {"2024/000001", "00005", "000001", "F1", "2024-03-15 10:00:00", "N"},
    {"2024/000001", "00006", "000003", "F3", "2024-03-15 10:00:00", "P"},
    {"2024/000001", "00007", "X'1", "F1", "2024-03-20 23:59:59", "P"},  // the range's last second
    {"2024/000001", "00008", "7,8", "F2", "2024-03-21 00:00:00", "A"},  // the day after
    {"2024/000001", "00009", "000002", "F3", "2024-03-12 00:00:00", "P"},
    {"2024/000001", "00010", "000003", "F3", "2024-03-15 10:00:00", "P"},
    {"2024/000001", "00011", "7,8", "F2", "2024-03-18 00:00:00", "R"},
    {"2023/000009", "00010", "000003", "F3", "2024-03-15 10:00:00", "P"}, // ties with seq 10 but for the key
};

// CDTIPOSERV is 002 while NRSERVCONT is 001, which is also a key of TIPOSERVICO. A query that
// joined on the wrong one would show the name of the other service type.
void insertCht(QSqlDatabase &database, const Cht &cht)
{
    // The view compares characters; == on the bare pointer would compare addresses.
    const bool nulls = QByteArrayView(cht.seq) == "00009";
    auto value = [nulls](const QVariant &v) { return nulls ? null : v; };
    insert(database, QStringLiteral("CHT"),
           {"NRPROPOSFAS", "NRVERPROPFAS", "CDTIPOSERV", "NRSERVCONT", "NRSEQUCHT", "CDCLIENTE", "CDFUNC",
            "DTINCLCHT", "INICIOCSA", "FIMCSA", "IDSTATUSCHT", "NRLANCTONF", "NRINVOICE", "DSALTERACAOCHT",
            "QTHRAPROFATUCHT", "QTHREXTRSERVCHT", "VRFATU"},
           {cht.proposal, "01", "002", "001", cht.seq, QString::fromUtf8(cht.client), cht.employee, cht.inclusion,
            value("2024-03-15 08:00:00"), value("2024-03-15 17:30:00"), cht.status, value("123456"),
            value("INV-77"), value(QStringLiteral("Revisão às pressas; ação concluída")), value("08:00"),
            value("01:30"), value(1200.5)});
}

} // namespace

namespace SampleChts {

// The order matters: CHT refuses a row whose client does not exist, so the parent tables are
// filled first.
void load(QSqlDatabase &database)
{
    const QStringList clientColumns = {"CDCLIENTE", "NRINSJURCLIE", "NMFANTCLIE", "NMRAZSOCCLIE", "IDTPIJURCLIE"};
    insert(database, "CLIENTE", clientColumns,
           {"000001", "11.111.111/0001-11", "Padaria São Jorge", "Padaria São Jorge Ltda.", "J"});
    insert(database, "CLIENTE", clientColumns,
           {"000002", "22.222.222/0001-22", "Açougue Boi Gordo", "Açougue Boi Gordo ME", "J"});
    insert(database, "CLIENTE", clientColumns, {"000003", "333.333.333-33", "Zé Ferragens", "José Simões", "F"});
    insert(database, "CLIENTE", clientColumns, {"X'1", "444.444.444-44", "D'Ávila Café", "D'Ávila Café S.A.", "J"});
    // The registration has 17 ASCII characters and 8 accented ones, 25 in all. The packet's column
    // holds 20, so the cut falls among the accents and leaves 12.345.678/0001-9ÁÉÍ.
    insert(database, "CLIENTE", clientColumns,
           {"7,8", "12.345.678/0001-9ÁÉÍÓÚÇÃÕ", "Vírgula & Cia", "Vírgula & Companhia", "J"});
    const QStringList employeeColumns = {"CDFUNC", "NMFUNC"};
    insert(database, "FUNCIONARIO", employeeColumns, {"F1", "Ana Conceição"});
    insert(database, "FUNCIONARIO", employeeColumns, {"F2", "Bruno Araújo"});
    insert(database, "FUNCIONARIO", employeeColumns, {"F3", "Ênio Simões"});
    const QStringList typeColumns = {"CDTIPOSERV", "NMTIPOSERV"};
    insert(database, "TIPOSERVICO", typeColumns, {"001", "Manutenção Preventiva"});
    insert(database, "TIPOSERVICO", typeColumns, {"002", "Treinamento de Usuários"});
    for (const Cht &cht : chts)
        insertCht(database, cht);
}

} // namespace SampleChts
