/*
 * Ties each TControl to a Qt widget and arranges aligned children itself, without Qt layouts. The
 * control's address is stored as a property of its widget, which lets ControlOf find the way back
 * from Qt. Bounds are kept in the control and pushed to the widget; a change to an aligned
 * control's bounds, or a resize of the container's client widget, leads to the container's
 * Realign. Click handlers run through FireEvent, which catches what they throw.
 */
#include "Controls.h"

#include "Forms.h"

#include <QApplication>
#include <QEvent>
#include <QObject>

#include <algorithm>

namespace {

constexpr const char *controlProperty = "_tcontrol";

// Re-lays a container's aligned children whenever its client area changes size.
class RealignFilter : public QObject
{
public:
    // The client widget is the filter's QObject parent, so Qt deletes the filter along with it.
    explicit RealignFilter(TWinControl *control) : QObject(control->ClientWidget()), m_control(control) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_control->Realign();
        return QObject::eventFilter(watched, event);
    }

private:
    TWinControl *m_control;
};

} // namespace

namespace Controls {

void FireEvent(const std::function<void()> &handler)
{
    try {
        // Qt does not support exceptions passing through its event handling, so they stop here and
        // go to the application's handler.
        handler();
    } catch (const std::exception &e) {
        Application->HandleException(e);
    } catch (...) {
        Application->HandleException(Exception(QStringLiteral("Erro desconhecido.")));
    }
}

TControl *ControlOf(const QWidget *widget)
{
    // The property holds a void * made from a TControl *, so it must be cast back to exactly that
    // type. A widget without the property gives null.
    return widget ? static_cast<TControl *>(widget->property(controlProperty).value<void *>()) : nullptr;
}

namespace {
// A count, not a flag, so that guards can nest: with two alive, ending one leaves 1 and events
// stay suspended.
int focusEventsSuspensions = 0;
} // namespace

FocusEventsSuspended::FocusEventsSuspended() { ++focusEventsSuspensions; }
FocusEventsSuspended::~FocusEventsSuspended() { --focusEventsSuspensions; }
bool FocusEventsSuspended::Active() { return focusEventsSuspensions > 0; }

} // namespace Controls

TControl::TControl(TComponent *AOwner, QWidget *widget) : TComponent(AOwner), m_widget(widget)
{
    m_widget->setProperty(controlProperty, QVariant::fromValue<void *>(this));
}

TControl::~TControl()
{
    // Owned controls go first, while the widgets they sit in still exist.
    DestroyComponents();
    // Otherwise the parent's next Realign would follow a dangling pointer.
    if (m_parent)
        std::erase(m_parent->m_children, this);
    if (m_widget) {
        // Cleared before the deletion, so that ControlOf cannot return this half-destroyed control
        // while the widget goes away.
        m_widget->setProperty(controlProperty, QVariant());
        delete m_widget.data();
    }
}

void TControl::SetName(const QString &name)
{
    TComponent::SetName(name);
    m_widget->setObjectName(name);
}

void TControl::SetParent(TWinControl *parent)
{
    if (m_parent)
        std::erase(m_parent->m_children, this);
    m_parent = parent;
    if (!parent) {
        m_widget->setParent(nullptr);
        return;
    }
    parent->m_children.push_back(this);
    // QWidget::setParent hides the widget and moves it to the new parent's origin, which is why
    // the bounds and the visibility are applied again after it.
    m_widget->setParent(parent->ClientWidget());
    PlaceWidget();
    m_widget->setVisible(m_visible);
    if (m_align != alNone)
        parent->Realign();
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    PlaceWidget();
    // For an aligned control the parent has the last word: an alTop control keeps the height given
    // here, but its left, top and width are worked out again.
    if (m_parent && m_align != alNone)
        m_parent->Realign();
}

void TControl::PlaceWidget()
{
    m_widget->setGeometry(m_left, m_top, m_width, m_height);
}

void TControl::SetAlign(TAlign align)
{
    m_align = align;
    if (m_parent)
        m_parent->Realign();
}

void TControl::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    m_widget->setEnabled(enabled);
}

void TControl::SetVisible(bool visible)
{
    m_visible = visible;
    // A widget without a parent would open as a window of its own, so the wish is only stored
    // until SetParent applies it.
    if (m_parent)
        m_widget->setVisible(visible);
}

void TControl::SetShowHint(bool show)
{
    m_widget->setAttribute(Qt::WA_AlwaysShowToolTips, show);
    if (!show)
        m_widget->setToolTip(QString());
}

TFont TControl::Font() const
{
    // A control without a font of its own asks up the parent chain; the topmost one falls back to
    // its stored m_font.
    return m_ownFont || !m_parent ? m_font : m_parent->Font();
}

void TControl::SetFont(const TFont &font)
{
    m_font = font;
    m_ownFont = true;
    m_widget->setFont(font.toQFont());
    QPalette palette = m_widget->palette();
    palette.setColor(QPalette::WindowText, Graphics::ToQColor(font.Color));
    palette.setColor(QPalette::Text, Graphics::ToQColor(font.Color));
    palette.setColor(QPalette::ButtonText, Graphics::ToQColor(font.Color));
    m_widget->setPalette(palette);
}

void TControl::SetColor(TColor color)
{
    QPalette palette = m_widget->palette();
    palette.setColor(QPalette::Base, Graphics::ToQColor(color));
    palette.setColor(QPalette::Window, Graphics::ToQColor(color));
    m_widget->setPalette(palette);
    // Without this a plain child widget would not paint its Window colour.
    m_widget->setAutoFillBackground(true);
}

void TControl::Click()
{
    if (OnClick)
        Controls::FireEvent([this] { OnClick(this); });
}

TWinControl::TWinControl(TComponent *AOwner, QWidget *widget, QWidget *client)
    : TControl(AOwner, widget), m_client(client ? client : widget)
{
    m_client->installEventFilter(new RealignFilter(this));
}

TWinControl::~TWinControl()
{
    // This must happen before ~TControl runs, because a destroyed child erases itself from
    // m_children, which no longer exists by then. Children still listed afterwards have their
    // parent pointer cleared, so their later destruction does not touch this object.
    DestroyComponents();
    for (TControl *child : m_children)
        child->m_parent = nullptr;
}

void TWinControl::SetTabOrder(int order)
{
    m_tabOrder = order;
    std::vector<TWinControl *> ordered;
    // Without a parent the order is only stored. Otherwise the chain is rebuilt from the siblings
    // with an order of 0 or more, equal orders keeping their place in m_children.
    for (TControl *child : Parent() ? Parent()->m_children : std::vector<TControl *>{})
        if (auto win = dynamic_cast<TWinControl *>(child); win && win->m_tabOrder >= 0)
            ordered.push_back(win);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TWinControl *a, const TWinControl *b) { return a->m_tabOrder < b->m_tabOrder; });
    for (size_t i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(ordered[i - 1]->Widget(), ordered[i]->Widget());
}

// Also while the form is hidden: it then takes the keyboard when shown.
void TWinControl::SetFocus()
{
    if (TForm *form = GetParentForm(this))
        form->SetActiveControl(this);
    Widget()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const
{
    return Widget()->hasFocus();
}

bool TWinControl::ContainsFocus() const
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == Widget() || Widget()->isAncestorOf(focus));
}

void TWinControl::SetAlignMargins(const QMargins &margins)
{
    m_alignMargins = margins;
    Realign();
}

void TWinControl::Realign()
{
    // The rectangle still unclaimed; each edge-aligned child cuts its strip off it. In a 200 by
    // 100 area without margins, an alTop child 20 high and an alLeft child 50 wide leave alClient
    // 150 by 80 at (50, 20).
    QRect free = ClientWidget()->contentsRect().marginsRemoved(m_alignMargins);
    auto place = [&](TAlign align) {
        for (TControl *child : m_children) {
            if (child->Align() != align || !child->Visible())
                continue;
            QRect r;
            switch (align) {
            case alTop: r = {free.left(), free.top(), free.width(), child->Height()}; free.setTop(r.bottom() + 1); break;
            // QRect's bottom() and right() are the last pixel inside, hence the ones: with
            // free.bottom() at 99, a height of 20 starts at 80 and leaves 79 as the new bottom.
            case alBottom: r = {free.left(), free.bottom() - child->Height() + 1, free.width(), child->Height()}; free.setBottom(r.top() - 1); break;
            case alLeft: r = {free.left(), free.top(), child->Width(), free.height()}; free.setLeft(r.right() + 1); break;
            case alRight: r = {free.right() - child->Width() + 1, free.top(), child->Width(), free.height()}; free.setRight(r.left() - 1); break;
            // Nothing is cut off here, so several alClient children share the same rectangle.
            case alClient: r = free; break;
            case alNone: break;
            }
            // The fields are set directly because SetBounds on an aligned child would call Realign
            // again, without end.
            child->m_left = r.left();
            child->m_top = r.top();
            child->m_width = r.width();
            child->m_height = r.height();
            child->Widget()->setGeometry(r);
        }
    };
    // The order decides the corners: top and bottom children span the full width, left and right
    // ones fit between them, and alClient takes what remains.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient})
        place(align);
}
