/*
 * Times the query screen's outputs and prints the medians as a Markdown table. Bench shows the
 * form once, keeps ready-made packets by row count and loads one into the screen before the timed
 * steps that use it. Each round adds its values to Figures under string keys, and main looks the
 * same keys up again after the last round. The GapReporter is installed for the life of the Bench,
 * so the pause figure comes from the PDF run itself and not from a separate one.
 */
#include "ChtFixture.h"
#include "Forms.h"
#include "GridExport.h"
#include "HtmlListing.h"
#include "Listing.h"
#include "ListingPreview.h"
#include "Lumora.h"
#include "Pkg_Cot09900.h"
#include "Progress.h"
#include "Printers.h"
#include "TfrmConsultaCHT.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

// The query screen's outputs on generated CHTs, as a user runs them: the
// listing to PDF at 10,000 and 100,000 rows, the first preview page at
// 100,000, the CSV and XLSX files of 100,000; and, as the peer, the HTML
// listing the screen printed before, at a row count it can manage, in the
// same run, alternating with the others. Prints one Markdown table; the
// first column is a key a script can read. --quick runs one round.
namespace {

// Serves as the progress dialog and notes the longest time the work went
// without looking at the events.
class GapReporter : public Progress::Reporter
{
public:
    void Start(const QString &, int) override { m_clock.start(); }
    bool Advance(int) override
    {
        // restart returns the milliseconds since the previous look and starts the next gap at
        // once, so time spent in processEvents counts towards the following gap. Gaps of 40, 90
        // and 60 ms leave longest at 90.
        longest = std::max(longest, m_clock.restart());
        QApplication::processEvents();
        return true;
    }
    void Finish() override {}

    // In milliseconds. Start does not reset it, so whoever wants the figure of one job sets it to
    // 0 just before that job.
    qint64 longest = 0;

private:
    QElapsedTimer m_clock;
};

// Values gathered by key over the rounds. They are mostly seconds, but pdf_100k_mib holds MiB.
struct Figures
{
    std::map<std::string, std::vector<double>> seconds;
    void add(const std::string &key, double value) { seconds[key].push_back(value); }
    // Sorts a copy and takes the element at size / 2: index 1 of three rounds, index 0 of one. A
    // key that was never added makes at() throw.
    double median(const std::string &key) const
    {
        std::vector<double> values = seconds.at(key);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
};

// Wall-clock seconds of one run of work, from a nanosecond count.
template<class Work>
double timed(Work work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e9;
}

class Bench
{
public:
    Bench(int peerRows) : m_peerRows(peerRows)
    {
        // The packets below supply the rows, so nothing here waits for a query to a server.
        Lumora::SetServerAddress("127.0.0.1", 1);
        Application->CreateForm(m_screen);
        m_screen->Show();
        // Generated once here, so that making the rows stays out of the timings and each round
        // loads the same data.
        m_packets[peerRows] = ChtFixture::packet(peerRows, 7);
        m_packets[10000] = ChtFixture::packet(10000, 7);
        m_packets[100000] = ChtFixture::packet(100000, 7);
        Progress::SetReporter(&m_gaps);
    }
    // The reporter is a member of this object, so it must be unset before the members are
    // destroyed.
    ~Bench() { Progress::SetReporter(nullptr); }

    void round(Figures &figures)
    {
        // Loading sits outside timed(), so the figures cover the output alone. The steps after a
        // load work on those rows until the next load.
        load(m_peerRows);
        figures.add("peer_html_pdf", timed([&] { htmlListingToPdf(); }));
        load(10000);
        figures.add("listing_pdf_10k", timed([&] { listingToPdf(); }));
        load(100000);
        // Drops the gaps noted while loading and during the 10,000-row listing, so the pause below
        // belongs to the 100,000-row PDF alone.
        m_gaps.longest = 0;
        figures.add("listing_pdf_100k", timed([&] { listingToPdf(); }));
        // From milliseconds to seconds, the unit the seconds() formatter expects.
        figures.add("longest_pause_pdf_100k", m_gaps.longest / 1e3);
        figures.add("first_preview_page_100k", timed([&] { firstPreviewPage(); }));
        figures.add("csv_100k", timed([&] { export_(QStringLiteral("rows.csv")); }));
        figures.add("xlsx_100k", timed([&] { export_(QStringLiteral("rows.xlsx")); }));
        // Both listing sizes write to the same path. The 100,000-row run came last, so its file is
        // the one measured here.
        figures.add("pdf_100k_mib", QFileInfo(m_folder.filePath(QStringLiteral("listing.pdf"))).size() / 1048576.0);
    }

private:
    void load(int rows) { m_screen->cdsConsultaCHT->SetData(Variant(m_packets.at(rows))); }

    void listingToPdf()
    {
        const Listing listing(m_screen->OutputDocument(), Printers::Printer().pageLayout());
        GridExport::WritePdf(listing, m_folder.filePath(QStringLiteral("listing.pdf")));
    }

    // What the preview command does before the user sees the first page:
    // the listing laid out, the dialog up and its first page drawn.
    void firstPreviewPage()
    {
        ListingPreview preview(
            [&] { return std::make_unique<Listing>(m_screen->OutputDocument(), Printers::Printer().pageLayout()); }, {});
        // Showing the dialog only queues its painting; processEvents runs what is queued, so that
        // work falls within the timing.
        preview.show();
        QApplication::processEvents();
        if (preview.ShownImage().isNull())
            std::fprintf(stderr, "bench_listing: the preview showed no page\n");
    }

    void export_(const QString &name)
    {
        const QString path = m_folder.filePath(name);
        if (name.endsWith(QLatin1String(".csv")))
            GridExport::WriteCsv(m_screen->OutputDocument(), path);
        else
            GridExport::WriteXlsx(m_screen->OutputDocument(), path);
    }

    // The earlier listing, as its print command ran it, printing to a PDF file.
    void htmlListingToPdf()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_folder.filePath(QStringLiteral("peer.pdf")));
        QTextDocument listing;
        listing.setHtml(HtmlListing::Html(m_screen->Caption() + QStringLiteral(" - ") + m_screen->lblCodTela->Caption(),
                                          *m_screen->dbgPadrao));
        listing.print(&printer);
    }

    int m_peerRows;
    TfrmConsultaCHT *m_screen = nullptr;
    std::map<int, QByteArray> m_packets;
    GapReporter m_gaps;
    QTemporaryDir m_folder;
};

QString seconds(double value)
{
    return value < 1 ? QStringLiteral("%1 ms").arg(value * 1e3, 0, 'f', 0) : QStringLiteral("%1 s").arg(value, 0, 'f', 2);
}

QString microseconds(double value)
{
    return QStringLiteral("%1 µs").arg(value * 1e6, 0, 'f', 1);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this when the application object is built, so it must be set first. The offscreen
    // platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set before the screen is made, so that default-constructed locales group digits the
    // Brazilian way: 100000 prints as 100.000.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    const bool quick = QCoreApplication::arguments().contains(QStringLiteral("--quick"));
    const int rounds = quick ? 1 : 3;
    const int peerRows = quick ? 500 : 1000;

    Initialize();
    Figures figures;
    {
        // This block ends the Bench, and with it the installed reporter, before the forms are
        // destroyed.
        Bench bench(peerRows);
        for (int i = 0; i < rounds; ++i)
            bench.round(figures);
    }
    Application->DestroyForms();
    Finalize();

    // The peer runs on fewer rows, so the comparison is made per row. If 1,000 peer rows take 2 s,
    // that is 2000 µs a row; 100,000 listing rows in 5 s are 50 µs a row, and the ratio prints as
    // 40×.
    const double peerPerRow = figures.median("peer_html_pdf") / peerRows;
    std::printf("| key | figure | rows | project (median of %d) | per row | peer in the same run | peer per row | ratio |\n",
                rounds);
    std::printf("|---|---|---|---|---|---|---|---|\n");
    auto listingRow = [&](const char *key, const char *what, int rows) {
        const double time = figures.median(key);
        std::printf("| %s | %s | %s | %s | %s | HTML listing, %s rows: %s | %s | %.0f× faster per row |\n", key, what,
                    qPrintable(QLocale().toString(rows)), qPrintable(seconds(time)), qPrintable(microseconds(time / rows)),
                    qPrintable(QLocale().toString(peerRows)), qPrintable(seconds(figures.median("peer_html_pdf"))),
                    qPrintable(microseconds(peerPerRow)), peerPerRow / (time / rows));
    };
    listingRow("listing_pdf_10k", "listing to PDF", 10000);
    listingRow("listing_pdf_100k", "listing to PDF", 100000);
    // For figures without a peer: the last three cells stay blank, and the caller formats the
    // value because its unit varies.
    auto plainRow = [&](const char *key, const char *what, int rows, const QString &value, const QString &perRow) {
        std::printf("| %s | %s | %s | %s | %s | | | |\n", key, what, qPrintable(QLocale().toString(rows)), qPrintable(value),
                    qPrintable(perRow));
    };
    plainRow("first_preview_page_100k", "first preview page", 100000, seconds(figures.median("first_preview_page_100k")), {});
    plainRow("csv_100k", "CSV export", 100000, seconds(figures.median("csv_100k")),
             microseconds(figures.median("csv_100k") / 100000));
    plainRow("xlsx_100k", "XLSX export", 100000, seconds(figures.median("xlsx_100k")),
             microseconds(figures.median("xlsx_100k") / 100000));
    plainRow("longest_pause_pdf_100k", "longest time between two looks at the events, PDF", 100000,
             seconds(figures.median("longest_pause_pdf_100k")), {});
    plainRow("pdf_100k_mib", "PDF size", 100000, QStringLiteral("%1 MiB").arg(figures.median("pdf_100k_mib"), 0, 'f', 1), {});
    return 0;
}
