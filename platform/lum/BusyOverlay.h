#pragma once

#include "Showavi.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

// A translucent shade laid over a window while it is busy.
class BusyOverlay : public QWidget
{
public:
    explicit BusyOverlay(QWidget *window);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The box with a turning spinner and a caption: a window of its own, so it
// stands above the window it is centred on and above a modal dialog open
// over that window. It turns whenever the event loop runs, also while a
// remote call waits for its reply.
class BusyBox : public QWidget
{
public:
    BusyBox(QWidget *above, const QString &caption);

protected:
    void paintEvent(QPaintEvent *event) override;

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
    QPointer<BusyBox> m_box;
};
