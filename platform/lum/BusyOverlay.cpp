#include "BusyOverlay.h"

#include "Forms.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

BusyOverlay::BusyOverlay(QWidget *window, const QString &caption) : QWidget(window), m_caption(caption)
{
    setObjectName(QStringLiteral("busyOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setGeometry(window->rect());
    window->installEventFilter(this);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
    m_timer.start(80);
}

bool BusyOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        setGeometry(static_cast<QWidget *>(watched)->rect());
    return false;
}

void BusyOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, 60));
    const QRect box(width() / 2 - 130, height() / 2 - 45, 260, 90);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().window());
    p.drawRoundedRect(box, 8, 8);
    const QPointF centre(box.left() + 40, box.center().y());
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
    p.drawText(box.adjusted(75, 0, -10, 0), Qt::AlignVCenter | Qt::TextWordWrap, m_caption);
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
    m_overlay = new BusyOverlay(window, Caption(kind));
    m_overlay->show();
    m_overlay->raise();
    // Paint it now: the caller is about to block in a remote call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BusyOverlayIndicator::Stop()
{
    delete m_overlay.data();
}
