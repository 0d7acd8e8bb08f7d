/*
 * Builds a grid's listing as a single HTML string: an escaped title, a heading row from the grid's
 * columns, a body row for each model row, and a closing line with the row count.
 */
#include "HtmlListing.h"

#include "DBGrids.h"
#include "Field.h"

#include <QLocale>

namespace HtmlListing {

QString Html(const QString &title, const TDBGrid &grid)
{
    QString html = QStringLiteral("<h3>%1</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><tr>")
                       .arg(title.toHtmlEscaped());
    const DataSetModel *model = grid.Model();
    for (const DataSetModel::Column &column : grid.Columns())
        html += QStringLiteral("<th>%1</th>").arg(column.title.toHtmlEscaped());
    html += QStringLiteral("</tr>");
    // A grid without a model gives zero rows, so the loop that dereferences the model is not
    // entered.
    const int rows = model ? model->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        html += QStringLiteral("<tr>");
        for (int column = 0; column < model->columnCount(); ++column)
            html += QStringLiteral("<td>%1</td>").arg(model->index(row, column).data().toString().toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table><p>%1</p>").arg(QLocale().toString(rows) + QStringLiteral(" registro(s)"));
    return html;
}

} // namespace HtmlListing
