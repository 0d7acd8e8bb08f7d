/*
 * Runs work in timed slices and reports to a Reporter after each one: the one set by SetReporter,
 * else a dialog local to the run. Start comes first and Finish last, however the loop ends.
 */
#include "Progress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <memory>

namespace Progress {

namespace {

// Appears only when the work lasts, modal over the active window.
class DialogReporter : public Reporter
{
public:
    void Start(const QString &title, int total) override
    {
        m_dialog = std::make_unique<QProgressDialog>(title, QStringLiteral("Cancelar"), 0, total,
                                                     QApplication::activeWindow());
        m_dialog->setWindowTitle(QApplication::applicationDisplayName());
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(400);
        // Reaching the total would otherwise reset and hide the dialog; it stays until Finish
        // destroys it.
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setValue(0);
    }
    bool Advance(int done) override
    {
        m_dialog->setValue(done);
        QApplication::processEvents();
        return !m_dialog->wasCanceled();
    }
    void Finish() override { m_dialog.reset(); }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

// Not owned: whoever sets it keeps it alive while work runs.
Reporter *g_reporter = nullptr;

} // namespace

void SetReporter(Reporter *reporter)
{
    g_reporter = reporter;
}

bool Run(const QString &title, int total, const std::function<int(int done)> &step)
{
    DialogReporter dialog;
    Reporter &reporter = g_reporter ? *g_reporter : dialog;
    reporter.Start(title, total);
    // Its destructor calls Finish on a normal end, a cancel and an exception alike.
    struct Finisher
    {
        Reporter &reporter;
        ~Finisher() { reporter.Finish(); }
    } finisher{reporter};
    int done = 0;
    QElapsedTimer slice;
    while (done < total) {
        slice.start();
        // A step must move `done` on, or the loop does not end. A cancel seen after the last slice
        // still returns false.
        while (done < total && slice.elapsed() < 40)
            done = step(done);
        if (!reporter.Advance(done))
            return false;
    }
    return true;
}

} // namespace Progress
