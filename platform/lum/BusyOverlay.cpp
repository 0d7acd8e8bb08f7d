#include "BusyOverlay.h"

#include "Forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPainter>
#include <QWindow>

BusyOverlay::BusyOverlay(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("busyOverlay"));
    setGeometry(window->rect());
    window->installEventFilter(this);
}

bool BusyOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        setGeometry(static_cast<QWidget *>(watched)->rect());
    return false;
}

void BusyOverlay::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 60));
}

BusyBox::BusyBox(QWidget *above, const QString &caption)
    : QWidget(above, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_caption(caption)
{
    setObjectName(QStringLiteral("busyBox"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(260, 90);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
    m_timer.start(80);
}

void BusyBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::NoPen);
    const QPointF centre(40, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
        // The spoke at the current step is darkest; the others fade behind it.
        const int age = (m_step - i + 12) % 12;
        p.save();
        p.translate(centre);
        p.rotate(i * 30.0);
        p.setBrush(QColor(40, 80, 160, 255 - age * 18));
        p.drawRoundedRect(QRectF(-2.5, -20, 5, 10), 2, 2);
        p.restore();
    }
    p.setPen(palette().windowText().color());
    p.drawText(rect().adjusted(75, 0, -10, 0), Qt::AlignVCenter | Qt::TextWordWrap, m_caption);
}

QString BusyOverlayIndicator::Caption(Showavi::TShowAvi kind)
{
    switch (kind) {
    case Showavi::avConsultando: return QStringLiteral("Consultando o servidor de aplicação...");
    case Showavi::avGravando: return QStringLiteral("Gravando...");
    case Showavi::avImprimindo: return QStringLiteral("Imprimindo...");
    case Showavi::avAguarde: break;
    }
    return QStringLiteral("Aguarde...");
}

void BusyOverlayIndicator::Start(TForm *over, Showavi::TShowAvi kind)
{
    Stop();
    QWidget *window = over ? over->Window() : nullptr;
    if (!window)
        return;
    m_overlay = new BusyOverlay(window);
    m_overlay->show();
    m_overlay->raise();
    // A modal dialog open over the window would hide a box that is only
    // the window's child: the box stands above the dialog instead.
    QWidget *modal = QApplication::activeModalWidget();
    m_box = new BusyBox(modal ? modal : window->window(), Caption(kind));
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    m_box->move(area.center() - m_box->rect().center());
    m_box->show();
    // Paint both now: the caller is about to block in a remote call. A new
    // window needs a moment to be mapped before it can be drawn.
    QElapsedTimer mapping;
    mapping.start();
    do
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    while (!(m_box->windowHandle() && m_box->windowHandle()->isExposed()) && mapping.elapsed() < 200);
    m_box->repaint();
}

void BusyOverlayIndicator::Stop()
{
    delete m_box.data();
    delete m_overlay.data();
}
