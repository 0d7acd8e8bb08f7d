/*
 * Adds up the rows of a data set in one pass: each row becomes a ChtSums of its own, which is
 * added to the grand total, to its situation and to its client's and employee's group. Largest
 * then cuts a group list down to what a chart can show. ChtTotalsLink runs the whole pass again on
 * each notification from its data source, keeps the result and hands it to the callback.
 */
#include "ChtTotals.h"

#include "DataSet.h"
#include "Field.h"
#include "FloatMask.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

void ChtSums::add(const ChtSums &other)
{
    count += other.count;
    normalMinutes += other.normalMinutes;
    extraMinutes += other.extraMinutes;
    amount += other.amount;
    unreadableHours += other.unreadableHours;
}

namespace {

// Groups in the order first met, with a hash from key to position. Keys A, B, A give groups A and
// B at positions 0 and 1. Positions stay valid when the list reallocates; pointers would not.
struct Grouping
{
    QHash<QString, qsizetype> index;
    QList<ChtGroup> groups;

    // The reference holds until the next new key, whose append may move the groups. The name comes
    // from the first row met with the key.
    ChtSums &of(const QString &key, const TField &name, int row)
    {
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            it = index.insert(key, groups.size());
            groups.append({key, name.DisplayTextAt(row), {}});
        }
        return groups[*it].sums;
    }
};

// Only the first `count` are put in order: a load of many clients has tens
// of thousands of groups, of which the charts show ten.
void putLargestFirst(QList<ChtGroup> &groups, qsizetype count, bool byAmount)
{
    // Keeps begin() + count from passing the end of a shorter list.
    count = std::min(count, groups.size());
    std::partial_sort(groups.begin(), groups.begin() + count, groups.end(), [&](const ChtGroup &a, const ChtGroup &b) {
        const double left = byAmount ? a.sums.amount : double(a.sums.hours());
        const double right = byAmount ? b.sums.amount : double(b.sums.hours());
        if (left != right)
            return left > right;
        return a.name < b.name;
    });
}

} // namespace

ChtTotals ChtTotals::Of(const TDataSet &set)
{
    ChtTotals totals;
    // Taken before the check for an open set, so the totals of a closed set still carry the
    // amount's format.
    const TField *amount = set.FieldByName(QStringLiteral("VRFATU"));
    if (const auto *number = dynamic_cast<const TFloatField *>(amount))
        totals.m_amountFormat = number->DisplayFormat();
    if (!set.Active())
        return totals;
    const TField &client = *set.FieldByName(QStringLiteral("CDCLIENTE"));
    const TField &clientName = *set.FieldByName(QStringLiteral("NMFANTCLIE"));
    const TField &employee = *set.FieldByName(QStringLiteral("CDFUNC"));
    const TField &employeeName = *set.FieldByName(QStringLiteral("NMFUNC"));
    const TField &status = *set.FieldByName(QStringLiteral("IDSTATUSCHT"));
    const TField &normal = *set.FieldByName(QStringLiteral("QTHRAPROFATUCHT"));
    const TField &extra = *set.FieldByName(QStringLiteral("QTHREXTRSERVCHT"));
    Grouping clients, employees;
    bool anyClock = false, anyDecimal = false;
    for (int row = 0; row < set.RecordCount(); ++row) {
        ChtSums sums;
        sums.count = 1;
        // Pairs each field with the sum it fills. Blank text adds nothing, while text that can't
        // be read adds one to unreadableHours.
        for (auto [field, minutes] : {std::pair{&normal, &sums.normalMinutes}, std::pair{&extra, &sums.extraMinutes}}) {
            bool blank = false;
            const std::optional<Cht::Hours> hours = Cht::hoursOf(field->AsStringAt(row).toQString(), &blank);
            if (hours) {
                *minutes = hours->minutes;
                (hours->form == Cht::HoursForm::Clock ? anyClock : anyDecimal) = true;
            } else if (!blank) {
                ++sums.unreadableHours;
            }
        }
        sums.amount = amount->IsNullAt(row) ? 0.0 : amount->AsFloatAt(row);
        totals.all.add(sums);
        if (const auto situation = Cht::statusOf(status.AsStringAt(row).toQString()))
            totals.bySituation[size_t(std::find(Cht::statuses.begin(), Cht::statuses.end(), *situation)
                                      - Cht::statuses.begin())].add(sums);
        clients.of(client.AsStringAt(row).toQString(), clientName, row).add(sums);
        employees.of(employee.AsStringAt(row).toQString(), employeeName, row).add(sums);
    }
    // Decimal needs at least one decimal value and no clock value; mixed rows, or none readable,
    // give Clock.
    totals.hoursForm = anyDecimal && !anyClock ? Cht::HoursForm::Decimal : Cht::HoursForm::Clock;
    totals.byClient = std::move(clients.groups);
    totals.byEmployee = std::move(employees.groups);
    return totals;
}

QString ChtTotals::amountText(double amount) const
{
    if (m_amountFormat.isEmpty())
        return QLocale().toString(amount, 'f', 2);
    return FloatMask(m_amountFormat).format(amount);
}

QString ChtTotals::countText(int count) const
{
    return QStringLiteral("%1 %2").arg(QLocale().toString(count), count == 1 ? QStringLiteral("CHT") : QStringLiteral("CHTs"));
}

QList<ChtGroup> ChtTotals::Largest(QList<ChtGroup> groups, int count, bool byAmount)
{
    // With a count of 10, eleven groups are all shown, since "Outros" would stand for a single
    // group. Twelve become ten plus "Outros" with the sums of two.
    if (groups.size() <= count + 1) {
        putLargestFirst(groups, groups.size(), byAmount);
        return groups;
    }
    putLargestFirst(groups, count, byAmount);
    ChtGroup others{QString(), QStringLiteral("Outros"), {}};
    for (qsizetype i = count; i < groups.size(); ++i)
        others.sums.add(groups[i].sums);
    groups.resize(count);
    groups.append(others);
    return groups;
}

ChtTotalsLink::ChtTotalsLink(TDataSource *source, std::function<void(const ChtTotals &)> changed)
    : m_changed(std::move(changed))
{
    // Called in the body, once m_changed and m_totals exist, so a notification raised here can
    // already run recompute.
    SetDataSource(source);
}

void ChtTotalsLink::recompute()
{
    m_totals = DataSet() ? ChtTotals::Of(*DataSet()) : ChtTotals();
    if (m_changed)
        m_changed(m_totals);
}
