/*
 * Measures the module's two screens inside the host's main window and compares them with fixed
 * positions, sizes, menu entries, fonts and container names. Nearly every test starts from
 * openScreen, which runs IniProc with the filter dialog closed unconfirmed, so both forms exist
 * afterwards: the query screen showing and the dialog hidden but still usable through its global
 * pointer. The caption helpers form a chain in which captionFaults gathers a form's visible
 * controls, captionOf finds where each text stands, and leftAligned computes its rectangle from
 * the font. Geometry is read from the live widgets, so a window has to be shown, and pending
 * events processed after a resize, before it is measured.
 */
#include "ModuleFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTableView>
#include <QTest>

namespace {

// The two screens inside the host, as a user opens them from its menu.
class HostLayout : public ModuleFixture
{
protected:
    // Opens the query screen through the module's own entry point and returns the global pointer,
    // which the caller does not own.
    TfrmConsultaCHT *openScreen()
    {
        // Armed before IniProc because the dialog runs modally inside that call. Without something
        // waiting to close it, IniProc would not return.
        whenDialogShown([](TfrmFiltroConsCHT &) {});
        IniProc();
        return Cli_Cot09900::frmConsultaCHT;
    }

    // The control has to be a descendant of the form's client widget, because mapTo walks up the
    // parent chain. The result does not depend on how many containers lie between the two.
    static QRect inClient(TControl *control, TForm *form)
    {
        const QWidget *widget = control->Widget();
        return QRect(widget->mapTo(form->ClientWidget(), QPoint(0, 0)), widget->size());
    }

    // Reads the texts from left to right with their "&" mnemonics kept, so expected values must
    // contain them too.
    QStringList menuBarEntries() const
    {
        QStringList entries;
        for (QAction *action : mainForm->mnuPrincipal->MenuBar()->actions())
            entries << action->text();
        return entries;
    }
};

// Where a control's caption stands by the real font, in its parent's
// coordinates, and the box it has to stay in.
struct Caption
{
    // Object name of the widget, used to name the culprit in a fault message.
    QString owner;
    // Rectangle the text needs at its full width. It is never clipped, so it can reach beyond the
    // box.
    QRect ink;
    // The widget's own geometry, in the same parent coordinates as the ink, so the two can be
    // compared directly.
    QRect box;
};

// Starts at the area's left edge and is centred vertically. An area with top 10 and height 20 and
// a font 14 high give a top of 10 + (20 - 14) / 2 = 13. The width comes from the text alone, which
// is what lets captionFaults notice a caption wider than its box.
QRect leftAligned(const QFontMetrics &metrics, const QString &text, const QRect &area)
{
    const int height = metrics.height();
    return QRect(area.left(), area.top() + (area.height() - height) / 2, metrics.horizontalAdvance(text), height);
}

// Handles labels, buttons and group boxes that have a text. Other widgets, and those with an empty
// text, give nullopt and are skipped as caption owners, though they still count as neighbours.
std::optional<Caption> captionOf(QWidget *widget)
{
    const QRect box = widget->geometry();
    const QFontMetrics metrics(widget->font());
    if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty())
        return Caption{widget->objectName(), leftAligned(metrics, label->text(), box), box};
    if (auto *button = qobject_cast<QAbstractButton *>(widget); button && !button->text().isEmpty()) {
        // The style places the text after the indicator of a radio button or check box, so its
        // contents rectangle is asked for instead of assuming the whole widget.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool radio = button->inherits("QRadioButton");
        const QRect contents = button->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
        // The style answers in the button's own coordinates. Moving the rectangle by the box's top
        // left brings it into the parent's, where the box and the neighbours are measured.
        return Caption{widget->objectName(), leftAligned(metrics, button->text(), contents.translated(box.topLeft())), box};
    }
    if (auto *group = qobject_cast<QGroupBox *>(widget); group && !group->title().isEmpty()) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        // Names the label as the sub-control in question. The title's place depends on the style's
        // frame, so it cannot be taken from the group's geometry.
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        return Caption{widget->objectName(), leftAligned(metrics, group->title(), title.translated(box.topLeft())), box};
    }
    return std::nullopt;
}

// Every caption of a form that is cut by its own box, or touches the box of
// a neighbour in the same container.
QStringList captionFaults(TForm &form)
{
    // An empty list means no fault. The tests compare with an empty list rather than test a flag,
    // so that a failure prints every message.
    QStringList faults;
    QList<QWidget *> controls;
    // The search goes through all levels below the client widget and drops Qt's internal helper
    // widgets, which have no control of their own. Visibility is asked relative to the form, so
    // controls on a page that is not showing are left out.
    for (QWidget *widget : form.ClientWidget()->findChildren<QWidget *>())
        if (Controls::ControlOf(widget) && widget->isVisibleTo(form.Widget()))
            controls << widget;
    for (QWidget *widget : controls) {
        const auto caption = captionOf(widget);
        if (!caption)
            continue;
        // The needed width is counted from the box's left edge, with 1 added because
        // QRect::right() is the last pixel inside. A box from 10 with width 50 and ink from 12
        // with width 60 end at 59 and 71, so the message says 71 - 10 + 1 = 62 px of 50.
        if (!caption->box.contains(caption->ink))
            faults << QStringLiteral("%1 is cut: its caption needs %2 px of %3")
                          .arg(caption->owner)
                          .arg(caption->ink.right() - caption->box.left() + 1)
                          .arg(caption->box.width());
        // Siblings share a coordinate system, so their geometries compare directly. The ink grows
        // by one pixel on both sides so that mere contact counts: ink ending at 40 meets a
        // neighbour starting at 41. Two captions that overlap can each report the other.
        for (QWidget *neighbour : controls)
            if (neighbour != widget && neighbour->parentWidget() == widget->parentWidget()
                && !neighbour->isAncestorOf(widget) && caption->ink.adjusted(-1, 0, 1, 0).intersects(neighbour->geometry()))
                faults << QStringLiteral("%1 touches %2").arg(caption->owner, neighbour->objectName());
    }
    return faults;
}

} // namespace

TEST_F(HostLayout, TheScreenOpensAtItsDesignedPlaceWhollyVisibleInTheHost)
{
    TfrmConsultaCHT *screen = openScreen();
    QMdiArea *area = Application->MdiArea();
    QWidget *frame = screen->Window();
    // The frame is a child of the MDI area's viewport, so this position is relative to that
    // viewport and not to the desktop.
    EXPECT_EQ(frame->pos(), QPoint(479, 172));
    EXPECT_TRUE(area->viewport()->rect().contains(frame->geometry()))
        << "the area is " << area->viewport()->width() << "x" << area->viewport()->height();
    // A scroll bar would mean that some subwindow reaches outside the viewport, and it would also
    // take room from it.
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
}

TEST_F(HostLayout, TheScreensDesignedSizesHoldInsideTheHost)
{
    TfrmConsultaCHT *screen = openScreen();
    EXPECT_EQ(screen->ClientWidget()->size(), QSize(792, 376));
    // The bands stack without gaps: the menu panel covers 0 to 28, the pages 28 + 318 = 346, and
    // the navigator starts at 346, leaving 30 of the 376 pixels. Changing one height means
    // changing the ones below it.
    EXPECT_EQ(inClient(screen->panMenu, screen), QRect(0, 0, 792, 28));
    EXPECT_EQ(inClient(screen->pgcPadrao, screen), QRect(0, 28, 792, 318));
    EXPECT_EQ(screen->panDbgPadrao->Widget()->size(), QSize(784, 308));
    EXPECT_EQ(screen->scbFolhaDados->ClientWidget()->size(), QSize(778, 302));
    // The grid's 236 pixels and the 66 of panCHT add up to the scroll box's 302, so both fit
    // without scrolling.
    EXPECT_EQ(screen->dbgPadrao->Widget()->size(), QSize(778, 236));
    // Rows as high as the form's font needs: a dozen whole ones in sight.
    QTableView *grid = screen->dbgPadrao->View();
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), QFontMetrics(screen->Widget()->font()).height() + 4);
    // Integer division drops a partly visible row, so just whole rows count towards the twelve.
    EXPECT_GE(grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize(), 12);
    EXPECT_EQ(QRect(screen->panCHT->Widget()->geometry()), QRect(0, 236, 778, 66));
    EXPECT_EQ(inClient(screen->panNavigator, screen).topLeft(), QPoint(0, 346));
    EXPECT_EQ(screen->panNavigator->Width(), 792);
}

TEST_F(HostLayout, TheActiveScreensMenusStandInTheHostsMenuBarAndLeaveWithIt)
{
    // Taken before the screen opens, as the base for the comparisons while it is active and after
    // it has closed.
    const QStringList hostEntries{"&Arquivo", "&Consultas"};
    EXPECT_EQ(menuBarEntries(), hostEntries);
    TfrmConsultaCHT *screen = openScreen();
    const QStringList screenEntries{QString::fromUtf8("&Operação"), QString::fromUtf8("&Manutenção")};
    EXPECT_EQ(menuBarEntries(), hostEntries + screenEntries);
    // The entries now stand in the host's bar. The screen's own bar has to stay hidden, or the
    // same menus would appear twice.
    EXPECT_FALSE(screen->mnuMenu->MenuBar()->isVisibleTo(screen->Widget()));
    // The separator before "Filtrar" is a line, not an entry reading "-".
    EXPECT_TRUE(screen->mnuLinha4->Action()->isSeparator());
    EXPECT_TRUE(screen->mnuLinha4->Action()->text().isEmpty());

    // Ctrl+L still reaches the screen's entry from its grid.
    bool shown = false;
    // The shortcut opens the dialog modally inside keyClick, so this lambda has run, or has not,
    // by the time keyClick returns and the flag is read.
    whenModal<TfrmFiltroConsCHT>(Cli_Cot09901::frmFiltroConsCHT, [&shown](TfrmFiltroConsCHT &dialog) {
        shown = true;
        dialog.Close();
    });
    // Qt matches shortcuts against the active window, so the main window is activated and the grid
    // focused before the key is sent.
    QApplication::setActiveWindow(mainForm->Widget());
    screen->dbgPadrao->SetFocus();
    QTest::keyClick(screen->dbgPadrao->View(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(shown);

    // Closing hides the screen, and its two entries have to go with it, leaving the host's list
    // exactly as it began.
    screen->Close();
    EXPECT_EQ(menuBarEntries(), hostEntries);
}

TEST_F(HostLayout, TheMdiAreaScrollsToAScreenThatDoesNotFit)
{
    openScreen();
    // The frame starts at (479, 172) and its client alone is 792 by 376, so it reaches at least
    // 1271 across and 548 down. A 900 by 500 window is too small both ways, hence both scroll
    // bars.
    mainForm->Window()->resize(900, 500);
    // The scroll bars are updated while events are processed. Without this the old layout would be
    // read.
    QApplication::processEvents();
    QMdiArea *area = Application->MdiArea();
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
}

TEST_F(HostLayout, NoCaptionIsCutOrTouchesItsNeighbourOnEitherForm)
{
    TfrmConsultaCHT *screen = openScreen();
    // The dialog was hidden when openScreen closed it, but the object still exists and can be
    // shown again without creating a new one.
    TfrmFiltroConsCHT *dialog = Cli_Cot09901::frmFiltroConsCHT;
    dialog->Show(); // laid out as when shown modally
    QApplication::processEvents();
    // QFontInfo tells which family was really matched, not the one asked for. Together with the
    // next check it proves that the measurements below use the substitute font.
    EXPECT_EQ(QFontInfo(screen->Widget()->font()).family(), TFont::StandIn(QStringLiteral("MS Sans Serif")));
    EXPECT_NE(TFont::StandIn(QStringLiteral("MS Sans Serif")), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(captionFaults(*screen), QStringList());
    EXPECT_EQ(captionFaults(*dialog), QStringList());

    // The grid's titles fit their columns.
    QHeaderView *header = screen->dbgPadrao->View()->horizontalHeader();
    // The style keeps a margin on both sides of a title, so it counts twice against the column's
    // width.
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
        const QString title = header->model()->headerData(i, Qt::Horizontal).toString();
        EXPECT_LE(QFontMetrics(header->font()).horizontalAdvance(title) + margins, header->sectionSize(i)) << i;
    }
}

TEST_F(HostLayout, GroupContentsTakeTheGroupsBoldFontAndTheDateEditsKeepTheirOwn)
{
    openScreen();
    TfrmFiltroConsCHT *dialog = Cli_Cot09901::frmFiltroConsCHT;
    // Boldness is checked at three levels: the control still follows its parent, its own font
    // object carries the style, and the Qt widget really uses it. A break in passing the font down
    // would show in just one of them.
    for (TControl *control : std::initializer_list<TControl *>{
             dialog->rbtTodosClientes, dialog->rbtListaClientes, dialog->rbtTodosFunc, dialog->rbtListaFunc,
             dialog->Label5, dialog->Label6, dialog->chbPendente, dialog->chbAprovada, dialog->chbRealizada,
             dialog->chbNFaturada}) {
        EXPECT_TRUE(control->ParentFont()) << control->Name().toStdString();
        EXPECT_TRUE(control->Font().Style & fsBold) << control->Name().toStdString();
        EXPECT_TRUE(control->Widget()->font().bold()) << control->Name().toStdString();
    }
    // The inner line edit is a widget of its own and could inherit the group's font separately, so
    // it is checked besides the outer one.
    for (TDateEditPlus *edit : {dialog->depCHTInicial, dialog->depCHTFinal}) {
        EXPECT_FALSE(edit->Widget()->font().bold());
        EXPECT_FALSE(edit->LineEdit()->font().bold());
    }
    // The outer group holds the four inner ones and is not bold itself, so the boldness seen above
    // starts at the inner groups.
    EXPECT_FALSE(dialog->grbFiltroPadrao->Widget()->font().bold());
}

namespace {

// The control whose client holds a control's widget: its container.
QString containerOf(TControl *control)
{
    // Starts at the parent, since the control's own widget would otherwise be found first. Plain
    // Qt widgets in between, such as viewports, have no control and are passed over. With no
    // container above, the name is empty.
    for (QWidget *widget = control->Widget()->parentWidget(); widget; widget = widget->parentWidget())
        if (TControl *container = Controls::ControlOf(widget))
            return container->Name();
    return {};
}

// Keeps the menu's order, so comparing the result checks the sequence as well as the members.
QStringList namesOf(const std::vector<TMenuItem *> &items)
{
    QStringList names;
    for (TMenuItem *item : items)
        names << item->Name();
    return names;
}

} // namespace

TEST_F(HostLayout, TheStandardFormsComponentsStandInTheirContainersAndOwners)
{
    TfrmConsultaCHT *screen = openScreen();
    TfrmFiltroConsCHT *dialog = Cli_Cot09901::frmFiltroConsCHT;
    // Pairs a control with the name of its direct container. Moving a control to another parent
    // breaks its line here even if it looks unchanged on screen.
    const std::pair<TControl *, const char *> nesting[] = {
        {screen->lblCodTela, "panMenu"}, {screen->sbtImprimir, "panMenu"}, {screen->sbtAjuda, "panMenu"},
        {screen->sbtFechar, "panMenu"}, {screen->sbtFiltro, "panMenu"}, {screen->imgAmarelo, "panMenu"},
        {screen->panMenu, "frmConsultaCHT"}, {screen->pgcPadrao, "frmConsultaCHT"}, {screen->tshPadrao, "pgcPadrao"},
        {screen->panDbgPadrao, "tshPadrao"}, {screen->scbFolhaDados, "panDbgPadrao"}, {screen->dbgPadrao, "scbFolhaDados"},
        {screen->panCHT, "scbFolhaDados"}, {screen->dbtVrFaturar, "panCHT"}, {screen->panNavigator, "frmConsultaCHT"},
        {screen->dbtNome, "panNavigator"}, {screen->dbnPadrao, "panNavigator"},
        {dialog->grbFiltroPadrao, "frmFiltroConsCHT"}, {dialog->panMenu, "frmFiltroConsCHT"},
        {dialog->lblCodTela, "panMenu"}, {dialog->panBotoes, "panMenu"}, {dialog->sbtConfirma, "panBotoes"},
        {dialog->grbCliente, "grbFiltroPadrao"}, {dialog->grbFunc, "grbFiltroPadrao"},
        {dialog->grbDataCHT, "grbFiltroPadrao"}, {dialog->grbSituacao, "grbFiltroPadrao"},
        {dialog->rbtListaClientes, "grbCliente"}, {dialog->btpClientes, "grbCliente"}, {dialog->btpFunc, "grbFunc"},
        {dialog->depCHTFinal, "grbDataCHT"}, {dialog->Label6, "grbDataCHT"}, {dialog->chbNFaturada, "grbSituacao"}};
    for (const auto &[control, container] : nesting)
        EXPECT_EQ(containerOf(control), QLatin1String(container)) << control->Name().toStdString();

    // Whole lists are compared for the menu bar and the maintenance menu, so an added entry there
    // fails the test. For the operations menu the first two entries are enough, which lets more
    // commands follow.
    EXPECT_EQ(namesOf(screen->mnuMenu->Items()), (QStringList{"mnuOperacao", "mnuManutencao"}));
    // The output commands follow the two the standard screen names.
    EXPECT_EQ(namesOf(screen->mnuOperacao->Items()).mid(0, 2), (QStringList{"mnuListagem", "mnuConfigImpressora"}));
    EXPECT_EQ(namesOf(screen->mnuManutencao->Items()), (QStringList{"mnuIncluir", "mnuAlterar", "mnuExcluir", "mnuCancelar",
                                                                    "mnuConfirmar", "mnuLinha4", "mnuFiltrar"}));
    EXPECT_EQ(screen->Menu(), screen->mnuMenu);
    // Components without a place in the layout have no container to check, so they are looked up
    // by name in the form that owns them.
    for (const char *name : {"dtsPadrao", "msgPadrao", "msgMensagensPadroes", "psdConfigurar", "prdImprimir", "pmnNavegar",
                             "netConsultaCHT", "cdsConsultaCHT"})
        EXPECT_NE(screen->FindComponent(QLatin1String(name)), nullptr) << name;
    // The path of the data: the grid reads from the data source, which reads from the client
    // dataset. Both links are needed for rows to show.
    EXPECT_EQ(screen->dbgPadrao->DataSource(), screen->dtsPadrao);
    EXPECT_EQ(screen->dtsPadrao->DataSet(), screen->cdsConsultaCHT);
    for (const char *name : {"msgPadrao", "ppmOpcoes", "PopupMenu1", "cdsCarregaOpcoes", "qryClientes", "dtsClientes",
                             "qryFunc", "dtsFunc"})
        EXPECT_NE(dialog->FindComponent(QLatin1String(name)), nullptr) << name;
}
