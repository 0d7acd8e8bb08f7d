#pragma once

#include "Showavi.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

// A translucent panel with a turning spinner and a caption, laid over a
// window. It turns whenever the event loop runs, also while a remote call
// waits for its reply.
class BusyOverlay : public QWidget
{
public:
    BusyOverlay(QWidget *window, const QString &caption);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_caption;
    QTimer m_timer;
    int m_step = 0;
};

class BusyOverlayIndicator : public Showavi::BusyIndicator
{
public:
    void Start(TForm *over, Showavi::TShowAvi kind) override;
    void Stop() override;
    static QString Caption(Showavi::TShowAvi kind);

private:
    QPointer<BusyOverlay> m_overlay;
};
