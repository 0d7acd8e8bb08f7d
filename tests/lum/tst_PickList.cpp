/*
 * Drives the client picker with typed keys, as a user would, and reads the result from its models.
 * The PickList fixture fills a data set with four rows; the tests open a PickListDialog on it,
 * type into the search box or the list, then compare the codes in sight or the ticked rows. The
 * view shows a filter over the dialog's model, so a row's number in the view and its number among
 * the ticks can differ.
 */
#include "ADOIBQuery.h"
#include "DataPacket.h"
#include "Forms.h"
#include "PickList.h"
#include "QtPrinters.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using Pesqlista::PickListDialog;
using Pesqlista::PickListFilter;

namespace {

// Codes and names as the client picker lists them.
class PickList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Forms::Initialization();
        // Application is passed as owner, so the fixture holds a plain pointer and deletes nothing
        // itself.
        set = new TClientDataSet(Application);
        for (auto [name, label, size] : {std::tuple{"CODIGO", "Código", 21}, std::tuple{"NOME", "Nome", 50}}) {
            auto field = new TADOIBStringField(set);
            field->SetFieldName(QString::fromLatin1(name));
            field->SetDisplayLabel(QString::fromUtf8(label));
            field->SetSize(size);
        }
        Wire::DataPacket::Writer rows({{"CODIGO", Wire::DataPacket::ColumnKind::String, 0},
                                       {"NOME", Wire::DataPacket::ColumnKind::String, 0}});
        // Cells go in one by one in column order, so two calls make one row. Row numbers in the
        // tests follow this list: X200 is row 3.
        for (auto [code, name] : {std::pair{"C001", "João Ávila"}, std::pair{"C002", "Maria Souza"},
                                  std::pair{"X100", "Açougue São Jorge"}, std::pair{"X200", "Joana Lima"}}) {
            rows.addString(QByteArray(code));
            rows.addString(QByteArray(name));
        }
        set->SetData(Variant(rows.finish()));
    }
    void TearDown() override { Forms::Finalization(); }

    // Reads through the view's model, so it gives the rows left by the search, in the order shown.
    QStringList shownCodes(const PickListDialog &dialog) const
    {
        QStringList codes;
        for (int row = 0; row < dialog.view()->model()->rowCount(); ++row)
            codes << dialog.view()->model()->index(row, 0).data().toString();
        return codes;
    }

    TClientDataSet *set = nullptr;
};

struct SearchCase { const char *typed; QStringList shown; };

class PickListSearch : public PickList, public ::testing::WithParamInterface<SearchCase> {};

} // namespace

TEST_P(PickListSearch, NarrowsToTheRowsWhoseNameOrCodeHoldsTheTextAccentsAndCaseAside)
{
    PickListDialog dialog(*set, QStringLiteral("Clientes"), {});
    QTest::keyClicks(dialog.searchBox(), QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(shownCodes(dialog), GetParam().shown);
}

// "jo" finds João, São Jorge and Joana by name, while "x1" finds X100 by its code. Blanks around
// the text are dropped, but the one inside "acougue sao" has to match.
INSTANTIATE_TEST_SUITE_P(Table, PickListSearch, ::testing::Values(
    SearchCase{"", {"C001", "C002", "X100", "X200"}},
    SearchCase{"jo", {"C001", "X100", "X200"}},
    SearchCase{"JOAO", {"C001"}},
    SearchCase{"avila", {"C001"}},
    SearchCase{"acougue sao", {"X100"}},
    SearchCase{"x1", {"X100"}},
    SearchCase{"  c00 ", {"C001", "C002"}},
    SearchCase{"zzz", {}}));

TEST_F(PickList, SpaceTicksTheRowUnderTheCursorInAnyColumnAlsoWhenNarrowed)
{
    PickListDialog dialog(*set, QStringLiteral("Clientes"), {1});
    dialog.show();
    // Key focus belongs to the active window; without this the focus check below could fail.
    QApplication::setActiveWindow(&dialog);
    QTableView *view = dialog.view();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 1)); // the name, not the tick's column
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(dialog.model()->ticked(), (QList<int>{0, 1}));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(dialog.model()->ticked(), QList<int>{1});

    // Narrowed, the row under the cursor is still the one ticked, and the
    // ticks of the rows out of sight stay.
    QTest::keyClicks(dialog.searchBox(), QStringLiteral("lima"));
    // "lima" leaves row 3 of the set as row 0 of the view. Ticking it has to give 3, next to the 1
    // that is now out of sight.
    QTest::keyClick(dialog.searchBox(), Qt::Key_Down); // from the search box into the list
    EXPECT_EQ(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(dialog.model()->ticked(), (QList<int>{1, 3}));
    dialog.searchBox()->clear();
    EXPECT_EQ(view->model()->rowCount(), 4);
    EXPECT_EQ(view->model()->index(3, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
}

TEST_F(PickList, EnterConfirmsAndTheListShowsTheFieldsUnderTheirLabels)
{
    PickListDialog dialog(*set, QStringLiteral("Clientes"), {2});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Clientes"));
    EXPECT_EQ(dialog.view()->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Código"));
    EXPECT_EQ(dialog.view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    dialog.show();
    // Runs once exec has started its event loop. The later timer rejects the dialog, so that an
    // Enter without effect ends in a failed check and not in a test that hangs.
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(dialog.searchBox(), Qt::Key_Return); });
    QTimer::singleShot(5000, &dialog, &QDialog::reject); // where Enter did not confirm
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.model()->ticked(), QList<int>{2});
}

TEST_F(PickList, TheModelsPassTheModelTester)
{
    PickListDialog dialog(*set, QStringLiteral("Clientes"), {0});
    // The testers listen to the models' signals, so they must be in place before the tick and the
    // search. Fatal stops the run at the first broken rule.
    QAbstractItemModelTester model(dialog.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester filter(dialog.view()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    dialog.model()->toggle(2);
    QTest::keyClicks(dialog.searchBox(), QStringLiteral("jo"));
    dialog.searchBox()->clear();
    EXPECT_EQ(dialog.model()->ticked(), (QList<int>{0, 2}));
    EXPECT_EQ(PickListFilter::folded(QString::fromUtf8("ÇÃO Ü")), QStringLiteral("cao u"));
}
