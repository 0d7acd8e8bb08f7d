#pragma once

#include "ChtTotals.h"

#include <QWidget>

class QChartView;
class QTableWidget;

namespace ChtOutput {
class Lights;
}

// The "Resumo" page of the query screen: the totals by situation, and the
// hours and the amount to bill by client and by employee as bar charts of
// the ten largest and "Outros". It shows the totals it is last given.
class ResumoCHT : public QWidget
{
    Q_OBJECT

public:
    static constexpr int largestShown = 10;

    ResumoCHT(const ChtOutput::Lights &lights, QWidget *parent = nullptr);

    void Show(const ChtTotals &totals);

    QTableWidget *Situations() const { return m_situations; }
    QChartView *Chart(const char *name) const;

private:
    void fillSituations(const ChtTotals &totals);

    const ChtOutput::Lights &m_lights;
    QTableWidget *m_situations;
    QChartView *m_hoursByClient;
    QChartView *m_amountByClient;
    QChartView *m_hoursByEmployee;
    QChartView *m_amountByEmployee;
};
