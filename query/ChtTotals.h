#pragma once

#include "ChtHours.h"
#include "ChtStatus.h"

#include <QList>
#include <QString>

#include <array>

class TDataSet;

// The sums of the CHTs loaded in the query screen's result set: the count,
// the normal and extra hours and the amount to bill, in all, by situation,
// by client and by employee. Read once per load, from every row.
struct ChtSums
{
    int count = 0;
    long long normalMinutes = 0;
    long long extraMinutes = 0;
    double amount = 0;
    // Hours whose text is of neither form, left out of the sums.
    int unreadableHours = 0;

    long long hours() const { return normalMinutes + extraMinutes; }
    void add(const ChtSums &other);
};

struct ChtGroup
{
    QString key;
    QString name;
    ChtSums sums;
};

class ChtTotals
{
public:
    // Reads the fields NMFANTCLIE, NMFUNC, CDCLIENTE, CDFUNC, IDSTATUSCHT,
    // QTHRAPROFATUCHT, QTHREXTRSERVCHT and VRFATU of every row.
    static ChtTotals Of(const TDataSet &set);

    ChtSums all;
    // In the order of Cht::statuses; rows of another status count only in `all`.
    std::array<ChtSums, Cht::statuses.size()> bySituation;
    // In the order first met; Largest picks from them.
    QList<ChtGroup> byClient;
    QList<ChtGroup> byEmployee;
    // The form the hours came in, which their sums are shown in.
    Cht::HoursForm hoursForm = Cht::HoursForm::Clock;

    // The sums as the panel shows its values: hours in the rows' form, the
    // amount through VRFATU's display format.
    QString hoursText(long long minutes) const { return Cht::hoursTotalText(minutes, hoursForm); }
    QString amountText(double amount) const;
    QString countText(int count) const;

    // The `count` largest groups by hours or by amount, largest first (ties
    // by name), then one "Outros" adding up the rest.
    static QList<ChtGroup> Largest(QList<ChtGroup> groups, int count, bool byAmount);

private:
    QString m_amountFormat;
};

#include "DataSource.h"

#include <functional>

// Keeps a ChtTotals in step with the rows of a data source's set: computed
// again whenever the set opens, closes or gets new rows, then handed on.
class ChtTotalsLink : public TDataLink
{
public:
    explicit ChtTotalsLink(TDataSource *source, std::function<void(const ChtTotals &)> changed);

    const ChtTotals &Totals() const { return m_totals; }

private:
    void ActiveChanged() override { recompute(); }
    void DataSetChanged() override { recompute(); }
    void recompute();

    std::function<void(const ChtTotals &)> m_changed;
    ChtTotals m_totals;
};
