/*
 * Fills the company tables with repeatable demo rows inside one transaction, so a failure leaves
 * none of them behind. The entry point checks the sizes, then writes service types, employees,
 * clients and finally CHTs, whose codes point back into the first three tables. One random
 * generator is passed by reference through the steps, so adding, removing or moving a roll changes
 * the rows after it. Rows reach the database through a batching writer that has to be finished
 * explicitly. CHTs go to a temporary table first and are then copied in date order.
 */
#include "DemoData.h"

#include "ChtHours.h"
#include "ChtStatus.h"
#include "CompanyDatabase.h"
#include "SqlTimestamp.h"
#include "SqlTransaction.h"
#include "SysUtils.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cmath>
#include <random>

namespace {

// A roll picks an entry by its position, so adding, removing or reordering entries in a list used
// with Dice::pick changes the generated rows.
const QStringList firstNames = {
    "João", "José", "Antônio", "Francisco", "Luís", "Sérgio", "Márcio", "Fábio", "André", "Vinícius",
    "Maria", "Ana", "Conceição", "Mônica", "Patrícia", "Lúcia", "Cecília", "Letícia", "Márcia", "Débora",
    "Gustavo", "Rafael", "Helena", "Íris", "Otávio", "Inês", "Júlio", "Cláudia", "Renê", "Flávia",
};
const QStringList surnames = {
    "Gonçalves", "Araújo", "Simões", "Magalhães", "Conceição", "Assunção", "Brandão", "Falcão", "Guimarães",
    "Lourenço", "Sampaio", "Bragança", "Azevedo", "Loureiro", "Damião", "Estevão", "Romão", "Galvão",
    "Patrício", "Sousa", "Ribeiro", "Peçanha", "Câmara", "Quintão", "Valadão", "Leão", "Aragão", "Fontes",
};
const QStringList companyKinds = {
    "Comércio", "Indústria", "Serviços", "Transportes", "Construtora", "Distribuidora", "Agropecuária",
    "Metalúrgica", "Farmácia", "Panificadora", "Tecelagem", "Cerâmica", "Laticínios", "Gráfica",
};
const QStringList companyNames = {
    "São João", "Boa Vista", "Três Irmãos", "Paraná", "Ipê Amarelo", "Aurora", "Nova Esperança",
    "Jequitibá", "Maracanã", "Céu Azul", "Itapuã", "Bela União", "Guaporé", "Araguaia", "Pôr do Sol",
    "Santa Luzia", "Canaã", "Jaraguá", "Piracicaba", "Vale Verde", "Açores", "Coração de Jesus",
};
const QStringList companySuffixes = {"Ltda.", "S.A.", "EIRELI", "ME", "Ltda. EPP"};
// Taken in order by insertServiceTypes, not by a roll; the length of this list, 20, decides where
// the phase suffix begins.
const QStringList serviceNames = {
    "Consultoria em Implantação", "Manutenção Preventiva", "Suporte Técnico Remoto",
    "Treinamento de Usuários", "Desenvolvimento de Relatórios", "Migração de Dados",
    "Auditoria de Processos", "Análise de Requisitos", "Instalação de Equipamentos",
    "Configuração de Rede", "Customização de Módulos", "Homologação de Versão",
    "Gestão de Projetos", "Integração de Sistemas", "Levantamento de Informações",
    "Manutenção Corretiva", "Atendimento Presencial", "Parametrização Fiscal",
    "Otimização de Banco de Dados", "Documentação Técnica",
};
const QStringList noteSentences = {
    "Horário ajustado a pedido do cliente.",
    "Atendimento prorrogado para concluir a migração dos cadastros.",
    "Deslocamento até a filial de São José dos Campos incluído nas horas extras.",
    "Correção das notas emitidas em duplicidade no mês anterior.",
    "Reunião com a diretoria para validação do cronograma de implantação.",
    "Ajuste de parâmetros fiscais após mudança na legislação estadual.",
    "Treinamento da equipe de expedição no módulo de faturamento.",
    "Revisão das permissões de acesso solicitada pela auditoria.",
    "O cliente informou indisponibilidade do servidor durante a manhã; serviço retomado à tarde.",
    "Aprovação condicionada à conferência das horas pelo gestor responsável.",
};

// Every choice comes from this one generator with a fixed seed. The mapping
// from its output to a range is our own, so the rows do not depend on how a
// standard library implements its distributions.
class Dice
{
public:
    // bound is the divisor and must be at least 1. below(1) can only give 0 but still uses up one
    // output of the engine.
    int below(int bound) { return int(m_engine() % quint32(bound)); }
    // Both ends are included: between(4, 40) is 4 + below(37), so 4 to 40.
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    const QString &pick(const QStringList &list) { return list[below(int(list.size()))]; }
    // Rolls once per digit and builds text, so leading zeros stay and the length is exactly count.
    QString digits(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'0' + below(10));
        return text;
    }

private:
    std::mt19937 m_engine{9900};
};

// Inserts rows a hundred at a time through one prepared statement: one
// statement per row would make a PostgreSQL server's round trips the whole
// cost of the demo data.
class Inserter
{
public:
    Inserter(QSqlDatabase &database, QString insertInto, int columns)
        : m_database(database), m_insertInto(std::move(insertInto)), m_columns(columns),
          m_fullBatch(prepared(batchRows))
    {
    }
    // values must hold one value per column, in the order of the INSERT's column list. Pending
    // values are kept flat: with 2 columns a batch goes out when 200 have gathered. A row of
    // another length would shift the rows after it and could step past the equality test.
    void insert(const QVariantList &values)
    {
        m_pending += values;
        if (m_pending.size() == batchRows * m_columns)
            flush(m_fullBatch);
    }
    // Has to be called after the last insert, because no destructor writes a partial batch. Twelve
    // rows of 2 columns leave 24 values, so a statement for 24 / 2 = 12 rows is prepared; after an
    // exact multiple of 100 rows nothing is pending.
    void finish()
    {
        if (m_pending.isEmpty())
            return;
        QSqlQuery rest = prepared(int(m_pending.size() / m_columns));
        flush(rest);
    }

private:
    static constexpr int batchRows = 100;

    QSqlQuery prepared(int rows) const
    {
        // For 2 columns and 3 rows the statement ends in VALUES (?,?),(?,?),(?,?).
        const QString row = u'(' + QStringList(m_columns, QStringLiteral("?")).join(u',') + u')';
        QSqlQuery query(m_database);
        if (!query.prepare(m_insertInto + QStringLiteral(" VALUES ") + QStringList(rows, row).join(u',')))
            fail(query);
        return query;
    }
    void flush(QSqlQuery &query)
    {
        // Binding is by position from 0, so the statement needs exactly as many placeholders as
        // there are pending values.
        for (int i = 0; i < m_pending.size(); ++i)
            query.bindValue(i, m_pending[i]);
        if (!query.exec())
            fail(query);
        m_pending.clear();
    }
    [[noreturn]] static void fail(const QSqlQuery &query)
    {
        throw Exception(QStringLiteral("Falha ao gravar os dados de demonstração: %1").arg(query.lastError().text()));
    }

    QSqlDatabase &m_database;
    QString m_insertInto;
    int m_columns;
    // Initialised by prepared(), which reads the three members above. Members are initialised in
    // declaration order, so this one must stay below them.
    QSqlQuery m_fullBatch;
    QVariantList m_pending;
};

// Pads with zeros on the left: code(7, 3) is 007. A longer number is not cut, which is why
// checkSizes caps the counts.
QString code(int number, int width) { return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0')); }

QString personName(Dice &dice)
{
    QString name = dice.pick(firstNames);
    name += u' ' + dice.pick(surnames);
    if (dice.chance(60))
        name += u' ' + dice.pick(surnames);
    return name.left(40);
}

// Separate statements keep the order of the dice rolls fixed: the operands
// of one expression may be evaluated in any order.
QString companyName(Dice &dice)
{
    QString name = dice.pick(companyKinds);
    return name + u' ' + dice.pick(companyNames);
}

QString legalSuffix(Dice &dice, const QString &tradeName)
{
    QString name = tradeName + u' ' + dice.pick(surnames);
    return name + u' ' + dice.pick(companySuffixes);
}

QString registrationNumber(Dice &dice, bool company)
{
    const QString d = dice.digits(company ? 14 : 11);
    if (company) // 12.345.678/0001-90
        return d.mid(0, 2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
    return d.mid(0, 3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2); // 123.456.789-09
}

QString changeNote(Dice &dice)
{
    // Rolls 0 to 14 give a long note of 800 to 2000 characters, 15 to 54 one of 40 to 400, and 55
    // to 99 none.
    const int roll = dice.below(100);
    if (roll >= 55)
        return {};
    const int length = roll < 15 ? dice.between(800, 2000) : dice.between(40, 400);
    QString note;
    // Whole sentences are added until the rolled length is reached, then the text is cut to it;
    // trimming a space at the cut can leave the note slightly shorter.
    while (note.size() < length)
        note += dice.pick(noteSentences) + u' ';
    return note.left(length).trimmed();
}

// An empty text becomes a null of string type, so the column receives NULL and not an empty
// string.
QVariant optional(const QString &text) { return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : text; }

void insertServiceTypes(QSqlDatabase &database, Dice &dice, int count)
{
    Inserter types(database, QStringLiteral("INSERT INTO TIPOSERVICO (CDTIPOSERV, NMTIPOSERV)"), 2);
    for (int i = 0; i < count; ++i) {
        QString name = serviceNames[i % serviceNames.size()];
        // Later rounds through the names get a phase number, which keeps them distinct: i = 20
        // reuses the first name with 20 / 20 + 1, so Fase 2.
        if (i >= serviceNames.size())
            name += QStringLiteral(" - Fase %1").arg(i / serviceNames.size() + 1);
        types.insert({code(i + 1, 3), name});
    }
    types.finish();
}

void insertEmployees(QSqlDatabase &database, Dice &dice, int count)
{
    Inserter employees(database, QStringLiteral("INSERT INTO FUNCIONARIO (CDFUNC, NMFUNC)"), 2);
    // Codes run from 1 without gaps, which lets generateChts draw an existing employee by number
    // alone.
    for (int i = 0; i < count; ++i)
        employees.insert({code(i + 1, 6), personName(dice)});
    employees.finish();
}

void insertClients(QSqlDatabase &database, Dice &dice, int count)
{
    Inserter clients(database, QStringLiteral("INSERT INTO CLIENTE (CDCLIENTE, NRINSJURCLIE, NMFANTCLIE, "
                                              "NMRAZSOCCLIE, IDTPIJURCLIE)"), 5);
    for (int i = 0; i < count; ++i) {
        const bool company = dice.chance(85);
        const QString tradeName = company ? companyName(dice) : personName(dice);
        const QString legalName = company ? legalSuffix(dice, tradeName) : tradeName;
        clients.insert({code(i + 1, 6), registrationNumber(dice, company), tradeName.left(50), legalName.left(50),
                        company ? QStringLiteral("J") : QStringLiteral("F")});
    }
    clients.finish();
}

// Fifty sheets per proposal, each proposal for one client, so the key is
// unique by construction and a client's CHTs cluster as in real use.
void generateChts(QSqlDatabase &database, Dice &dice, const DemoDataSizes &sizes, const QString &table)
{
    Inserter chts(database, QStringLiteral(
        "INSERT INTO %1 (NRPROPOSFAS, NRVERPROPFAS, CDTIPOSERV, NRSERVCONT, NRSEQUCHT, CDCLIENTE, CDFUNC, "
        "DTINCLCHT, INICIOCSA, FIMCSA, IDSTATUSCHT, NRLANCTONF, NRINVOICE, DSALTERACAOCHT, QTHRAPROFATUCHT, "
        "QTHREXTRSERVCHT, VRFATU)").arg(table), 17);
    constexpr int sheetsPerProposal = 50;
    const QDate firstDay(2023, 1, 2);
    // How many of every 20 CHTs stand in each status, in the order of Cht::statuses.
    const std::array<int, Cht::statuses.size()> shares = {6, 6, 5, 3};
    // Each status is repeated by its share, so one roll over the 20 entries weights them: 6 of 20
    // is 30 percent. A status added to Cht::statuses without a share here would get 0 and never be
    // drawn.
    QList<Cht::Status> statuses;
    for (size_t s = 0; s < shares.size(); ++s)
        statuses.append(QList<Cht::Status>(shares[s], Cht::statuses[s]));
    QString client, version, serviceType;
    for (int i = 0; i < sizes.chts; ++i) {
        const int proposal = i / sheetsPerProposal;
        // At i = 0, 50, 100 and so on a new proposal rolls the client, version and service type
        // that its 50 sheets share.
        if (i % sheetsPerProposal == 0) {
            client = code(dice.below(sizes.clients) + 1, 6);
            version = code(dice.between(1, 3), 2);
            serviceType = code(dice.below(sizes.serviceTypes) + 1, 3);
        }
        // The offsets 0 to 1094 reach from 2023-01-02 to 2025-12-31.
        const QDate day = firstDay.addDays(dice.below(3 * 365));
        const QTime inclusion = dice.chance(70) ? QTime(0, 0) : QTime(dice.between(7, 19), dice.below(60));
        // UTC has no daylight-saving jumps to distort the end time. The latest start, 10:45, plus
        // at most 10 hours ends at 20:45 on the same day.
        const QDateTime start(day, QTime(dice.between(7, 10), dice.below(4) * 15), Qt::UTC);
        // Counted in quarter hours, so 60 to 600 minutes. The first 480 are normal time and the
        // rest extra: 540 splits into 480 and 60.
        const int workedMinutes = dice.between(4, 40) * 15;
        const int normalMinutes = std::min(workedMinutes, 8 * 60);
        const Cht::Status status = statuses[dice.below(int(statuses.size()))];
        // Only billed CHTs get an NRLANCTONF, and about 30 in 100 of those an NRINVOICE; otherwise
        // the column is NULL and its rolls are not made.
        const bool billed = status == Cht::Status::Billed;
        const double amount = std::round(workedMinutes / 60.0 * dice.between(80, 250) * 100) / 100;
        // The values must follow the column list above. C++ evaluates a braced list from left to
        // right, so the order of these elements is also the order of their rolls. For i = 387 the
        // proposal index is 7, giving 2021/000008; 387 % 50 = 37 gives NRSERVCONT 37 / 10 + 1 =
        // 004 and NRSEQUCHT 00038.
        chts.insert({QStringLiteral("%1/%2").arg(2020 + proposal % 6).arg(code(proposal + 1, 6)), version,
                     serviceType, code(i % sheetsPerProposal / 10 + 1, 3), code(i % sheetsPerProposal + 1, 5),
                     client, code(dice.below(sizes.employees) + 1, 6),
                     SqlTimestamp::format(QDateTime(day, inclusion, Qt::UTC)), SqlTimestamp::format(start),
                     SqlTimestamp::format(start.addSecs(workedMinutes * 60)), QString(QLatin1Char(Cht::letter(status))),
                     optional(billed ? dice.digits(6) : QString()),
                     optional(billed && dice.chance(30) ? QStringLiteral("INV") + dice.digits(5) : QString()),
                     optional(changeNote(dice)), Cht::hoursText(normalMinutes), Cht::hoursText(workedMinutes - normalMinutes),
                     amount});
    }
    chts.finish();
}

// A real table of CHTs is written as the sheets are entered, so its rows lie
// in the order of their inclusion date, whatever proposal they belong to.
// The rows are made in proposal order (the dice's order), then copied in
// that of their inclusion: the same rows, laid out as a database that has
// been in use holds them, which is what a date-range read walks.
void insertChts(QSqlDatabase &database, Dice &dice, const DemoDataSizes &sizes)
{
    const QString entered = QStringLiteral("CHT_GERADAS");
    // The condition selects no row, so the temporary table takes just the columns of CHT, in the
    // same order, and SELECT * can copy them back by position.
    CompanyDatabase::run(database,
                         QStringLiteral("CREATE TEMPORARY TABLE %1 AS SELECT * FROM CHT WHERE 1 = 0").arg(entered));
    generateChts(database, dice, sizes, entered);
    // Many sheets share midnight of the same day as their inclusion; the key columns after
    // DTINCLCHT settle those ties and keep the order repeatable.
    CompanyDatabase::run(database, QStringLiteral("INSERT INTO CHT SELECT * FROM %1 ORDER BY DTINCLCHT, NRPROPOSFAS, "
                                                  "NRVERPROPFAS, CDTIPOSERV, NRSERVCONT, NRSEQUCHT").arg(entered));
    CompanyDatabase::run(database, QStringLiteral("DROP TABLE %1").arg(entered));
}

// The lower limits keep Dice::below from getting a bound of 0; the upper ones keep codes within 6
// and 3 digits. With 9999999 CHTs the last proposal is 9999998 / 50 + 1 = 200000, still 6 digits.
// Zero CHTs is valid: the loop does not run and finish finds nothing pending.
void checkSizes(const DemoDataSizes &sizes)
{
    if (sizes.clients < 1 || sizes.employees < 1 || sizes.serviceTypes < 1 || sizes.chts < 0
        || sizes.clients > 999999 || sizes.employees > 999999 || sizes.serviceTypes > 999 || sizes.chts > 9999999)
        throw Exception(QStringLiteral("Tamanhos inválidos para os dados de demonstração: clientes e funcionários "
                                       "de 1 a 999999, tipos de serviço de 1 a 999, CHTs de 0 a 9999999."));
}

} // namespace

namespace DemoData {

void generate(QSqlDatabase &database, const DemoDataSizes &sizes)
{
    checkSizes(sizes);
    Dice dice;
    SqlTransaction::run(database, [&] {
        // CHTs come last because they use the codes of the other three tables.
        insertServiceTypes(database, dice, sizes.serviceTypes);
        insertEmployees(database, dice, sizes.employees);
        insertClients(database, dice, sizes.clients);
        insertChts(database, dice, sizes);
    });
}

} // namespace DemoData
