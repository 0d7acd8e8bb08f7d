#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class Listing;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;

// The print preview of a listing: one page at a time, drawn only when shown,
// so the first page is up at once however many rows there are. Its tool
// bar prints, saves the PDF, exports the rows, sets up the page, moves
// between pages and zooms. The commands come from the screen that opened it.
class ListingPreview : public QDialog
{
    Q_OBJECT

public:
    struct Commands
    {
        std::function<void(const Listing &)> print;
        std::function<void(const Listing &)> savePdf;
        std::function<void()> exportCsv;
        std::function<void()> exportXlsx;
        // True when the page changed: the listing is then built again.
        std::function<bool()> setUpPage;
    };

    ListingPreview(std::function<std::unique_ptr<Listing>()> build, Commands commands, QWidget *parent = nullptr);
    ~ListingPreview() override;

    const Listing &CurrentListing() const { return *m_listing; }
    int CurrentPage() const { return m_page; }
    void ShowPage(int page);
    // The picture of the page shown.
    QImage ShownImage() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void render();
    qreal zoomDpi() const;

    std::function<std::unique_ptr<Listing>()> m_build;
    Commands m_commands;
    std::unique_ptr<Listing> m_listing;
    int m_page = 0;
    QScrollArea *m_area;
    QLabel *m_pageView;
    QSpinBox *m_pageBox;
    QLabel *m_pageCount;
    QComboBox *m_zoom;
    QSize m_renderedFor;
};
