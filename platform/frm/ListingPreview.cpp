/*
 * Shows a listing one page at a time as a picture in a scroll area, under a tool bar that hands
 * printing and exports to the callbacks it was given. The listing comes from the build callback,
 * at construction and again when the page set-up reports a change. Moves from the buttons, the
 * page box and the keys go through ShowPage, which settles the page number; render then draws the
 * picture at the resolution zoomDpi works out. A new zoom or a resized viewport draws the same
 * page again.
 */
#include "ListingPreview.h"

#include "Controls.h"
#include "Listing.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Zoom choices: a fit, or a scale of the printed size at 96 pixels an inch.
enum Fit { FitWidth = -1, FitPage = -2 };

// The action belongs to the tool bar. Its icon is the theme's, or the style's standard one where
// the theme has none; a key is also told in the tip, as in "Imprimir… (Ctrl+P)".
QAction *addCommand(QToolBar *bar, const QString &text, const char *themeIcon, QStyle::StandardPixmap icon,
                    const QKeySequence &key, const char *name)
{
    QAction *action = bar->addAction(QIcon::fromTheme(QLatin1String(themeIcon), bar->style()->standardIcon(icon)), text);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    if (!key.isEmpty())
        action->setShortcut(key);
    return action;
}

} // namespace

ListingPreview::ListingPreview(std::function<std::unique_ptr<Listing>()> build, Commands commands, QWidget *parent)
    : QDialog(parent), m_build(std::move(build)), m_commands(std::move(commands))
{
    setObjectName(QStringLiteral("ListingPreview"));
    setWindowTitle(QStringLiteral("Visualizar impressão"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // At most nine tenths of the free screen: where 1366 by 768 are free, the window is 1100 by
    // 691.
    const QRect screen = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    resize(std::min(1100, screen.width() * 9 / 10), std::min(820, screen.height() * 9 / 10));

    auto bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The slot keeps its own copy of the command, as it runs long after the temporary passed here
    // is gone.
    auto act = [](const std::function<void()> &command) {
        return [command] { Controls::FireEvent(command); };
    };
    // The listing is looked up at the click, so after a new page set-up the rebuilt one is
    // printed.
    connect(addCommand(bar, QStringLiteral("Imprimir…"), "document-print", QStyle::SP_DialogSaveButton, QKeySequence::Print, "actImprimir"),
            &QAction::triggered, this, act([this] { if (m_commands.print) m_commands.print(*m_listing); }));
    connect(addCommand(bar, QStringLiteral("Salvar PDF…"), "document-save-as", QStyle::SP_FileIcon, {}, "actSalvarPdf"), &QAction::triggered,
            this, act([this] { if (m_commands.savePdf) m_commands.savePdf(*m_listing); }));
    connect(addCommand(bar, QStringLiteral("CSV…"), "text-csv", QStyle::SP_FileDialogDetailedView, {}, "actExportarCsv"),
            &QAction::triggered, this, act([this] { if (m_commands.exportCsv) m_commands.exportCsv(); }));
    connect(addCommand(bar, QStringLiteral("XLSX…"), "x-office-spreadsheet", QStyle::SP_FileDialogListView, {}, "actExportarXlsx"),
            &QAction::triggered, this, act([this] { if (m_commands.exportXlsx) m_commands.exportXlsx(); }));
    connect(addCommand(bar, QStringLiteral("Configurar página…"), "document-page-setup", QStyle::SP_FileDialogInfoView, {}, "actConfigurarPagina"),
            &QAction::triggered, this, act([this] {
                if (m_commands.setUpPage && m_commands.setUpPage())
                    rebuild();
            }));
    bar->addSeparator();
    connect(addCommand(bar, QStringLiteral("Primeira"), "go-first", QStyle::SP_MediaSkipBackward, Qt::CTRL | Qt::Key_Home, "actPrimeira"),
            &QAction::triggered, this, [this] { ShowPage(0); });
    connect(addCommand(bar, QStringLiteral("Anterior"), "go-previous", QStyle::SP_MediaSeekBackward, {}, "actAnterior"),
            &QAction::triggered, this, [this] { ShowPage(m_page - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("spnPagina"));
    m_pageBox->setAccessibleName(QStringLiteral("Página"));
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(bar);
    m_pageCount->setObjectName(QStringLiteral("lblPaginas"));
    bar->addWidget(m_pageCount);
    connect(addCommand(bar, QStringLiteral("Próxima"), "go-next", QStyle::SP_MediaSeekForward, {}, "actProxima"),
            &QAction::triggered, this, [this] { ShowPage(m_page + 1); });
    connect(addCommand(bar, QStringLiteral("Última"), "go-last", QStyle::SP_MediaSkipForward, Qt::CTRL | Qt::Key_End, "actUltima"),
            &QAction::triggered, this, [this] { ShowPage(m_listing->PageCount() - 1); });
    bar->addSeparator();
    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("cmbZoom"));
    m_zoom->setAccessibleName(QStringLiteral("Zoom"));
    // The fits carry negative numbers and the scales positive percentages, which is how
    // eventFilter tells them apart. The first item added becomes current, so the preview opens
    // fitted to the width.
    m_zoom->addItem(QStringLiteral("Ajustar à largura"), int(FitWidth));
    m_zoom->addItem(QStringLiteral("Página inteira"), int(FitPage));
    for (int percent : {50, 75, 100, 125, 150, 200})
        m_zoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    bar->addWidget(m_zoom);
    bar->addSeparator();
    connect(addCommand(bar, QStringLiteral("Fechar"), "window-close", QStyle::SP_DialogCloseButton, {}, "actFechar"), &QAction::triggered,
            this, &QDialog::reject);

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("scaPagina"));
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setBackgroundRole(QPalette::Dark);
    m_pageView = new QLabel;
    m_pageView->setObjectName(QStringLiteral("lblPagina"));
    m_area->setWidget(m_pageView);
    // A fitted page follows the room it is shown in.
    m_area->viewport()->installEventFilter(this);

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_area);

    // Connected only once the zoom list is filled, so that filling it does not ask for a drawing.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { ShowPage(value - 1); });
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { render(); });
    rebuild();
}

// Defined here, where Listing is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete one.
ListingPreview::~ListingPreview() = default;

void ListingPreview::rebuild()
{
    m_listing = m_build();
    // The new range may move the box's value, which would call ShowPage halfway through. With page
    // 10 shown and 4 pages left, the box goes to 4 by itself and m_page from 9 to 3 below.
    const QSignalBlocker blocker(m_pageBox);
    m_pageBox->setRange(1, m_listing->PageCount());
    m_pageCount->setText(QStringLiteral(" de %1 ").arg(QLocale().toString(m_listing->PageCount())));
    m_page = std::clamp(m_page, 0, m_listing->PageCount() - 1);
    render();
}

void ListingPreview::ShowPage(int page)
{
    if (!m_listing)
        return;
    page = std::clamp(page, 0, m_listing->PageCount() - 1);
    if (page == m_page && !m_pageView->pixmap().isNull())
        return;
    m_page = page;
    // The box counts from 1 and m_page from 0; while blocked, the box does not call back into
    // ShowPage.
    const QSignalBlocker blocker(m_pageBox);
    m_pageBox->setValue(page + 1);
    render();
}

qreal ListingPreview::zoomDpi() const
{
    // A scale of 150 gives 144 dpi. A fit divides the viewport, less 24 pixels, by the page's
    // inches: 1100 pixels and a page 11.69 inches wide give 1076 / 11.69, about 92 dpi. The floor
    // of 24 dpi keeps the result positive in a tiny viewport.
    const int choice = m_zoom->currentData().toInt();
    const QSizeF page = m_listing->PageLayout().fullRect(QPageLayout::Inch).size();
    const QSize room = m_area->viewport()->size() - QSize(24, 24);
    if (choice == FitWidth)
        return std::max(24.0, room.width() / page.width());
    if (choice == FitPage)
        return std::max(24.0, std::min(room.width() / page.width(), room.height() / page.height()));
    return 96.0 * choice / 100.0;
}

void ListingPreview::render()
{
    if (!m_listing)
        return;
    const qreal ratio = devicePixelRatioF();
    // Drawn in device pixels, then marked with the ratio: at 100% on a screen of ratio 2 the page
    // is drawn at 192 dpi yet takes the room of 96.
    QImage image = m_listing->PageImage(m_page, zoomDpi() * ratio);
    image.setDevicePixelRatio(ratio);
    m_pageView->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not size its widget here, so the label takes the size of each new
    // picture itself.
    m_pageView->resize(m_pageView->sizeHint());
}

QImage ListingPreview::ShownImage() const
{
    return m_pageView->pixmap().toImage();
}

void ListingPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        ShowPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        ShowPage(m_page - 1);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool ListingPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area->viewport() && event->type() == QEvent::Resize && m_zoom->currentData().toInt() < 0) {
        const QSize room = static_cast<QResizeEvent *>(event)->size();
        // A new picture can bring scroll bars in or out and so resize the viewport again; the size
        // last drawn for is not drawn twice in a row.
        if (room != m_renderedFor) {
            m_renderedFor = room;
            render();
        }
    }
    return QDialog::eventFilter(watched, event);
}
