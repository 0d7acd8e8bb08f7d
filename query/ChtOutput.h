#pragma once

#include "ChtTotals.h"
#include "GridOutput.h"
#include "TFiltro.h"

#include <QImage>

#include <array>

class TDataSet;
class TImage;
class TStringField;

// What the query screen adds to its outputs: the status column as its
// light and the situation's word, the hours and the amount as columns that
// add up, the fiscal note and the invoice in the files, the filter in words
// in the listing's header and the totals by situation at its end.
namespace ChtOutput {

// The four lights with olive made transparent, one picture per status so
// that a document holds each once.
class Lights
{
public:
    // The screen's pictures, in the order of Cht::statuses.
    explicit Lights(const std::array<const TImage *, 4> &images);
    // A null image for any other status.
    QImage Of(const QString &status) const;

private:
    std::array<QImage, 4> m_images;
};

// The status field shows the situation's word wherever its text is read;
// the grid paints the light over it.
void ShowSituationWords(TStringField &status);

// "Clientes: todos", "Funcionários (2): Ana, João", "Período: de … a …",
// "Situações: …": the query as the user set it, names taken from the rows.
QStringList FilterLines(const TFiltro &filtro, const ChtTotals &totals);

// The one line under the grid: the count and the three sums.
QString TotalsLine(const ChtTotals &totals);

// The totals by situation, then in all, as rows of texts.
GridOutput::Table SummaryTable(const ChtTotals &totals);

void Describe(GridOutput::Document &document, const TDataSet &set, const ChtTotals &totals, const TFiltro &filtro,
              const Lights &lights);

} // namespace ChtOutput
