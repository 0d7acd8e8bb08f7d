#pragma once

#include "Classes.h"
#include "Graphics.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class TControl;
class TWinControl;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Platform cursor numbers.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crIBeam = -4;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crHandPoint = -21;

namespace Controls {

// Runs an event handler on behalf of Qt's event loop. No exception ever
// leaves it: each one goes to Application->HandleException.
void FireEvent(const std::function<void()> &handler);

// The control a widget stands for, or nullptr.
TControl *ControlOf(const QWidget *widget);

// While one is alive, moving the focus fires no OnExit or OnEnter: a check
// that puts the focus on the control it reports runs no other control's
// checks on the way there.
class FocusEventsSuspended
{
public:
    FocusEventsSuspended();
    ~FocusEventsSuspended();
    FocusEventsSuspended(const FocusEventsSuspended &) = delete;
    FocusEventsSuspended &operator=(const FocusEventsSuspended &) = delete;

    static bool Active();
};

} // namespace Controls

// A visual component: a Qt widget placed by its parent at Left/Top with
// Width/Height, as the form description sets it, or aligned to a parent edge.
class TControl : public TComponent
{
public:
    TControl(TComponent *AOwner, QWidget *widget);
    ~TControl() override;

    QWidget *Widget() const { return m_widget; }

    void SetName(const QString &name) override;

    TWinControl *Parent() const { return m_parent; }
    virtual void SetParent(TWinControl *parent);

    void SetBounds(int left, int top, int width, int height);
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetWidth(int width) { SetBounds(m_left, m_top, width, m_height); }
    void SetHeight(int height) { SetBounds(m_left, m_top, m_width, height); }
    void SetLeft(int left) { SetBounds(left, m_top, m_width, m_height); }
    void SetTop(int top) { SetBounds(m_left, top, m_width, m_height); }

    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);

    bool Enabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool visible);

    QString Hint() const { return m_widget->toolTip(); }
    void SetHint(const QString &hint) { m_widget->setToolTip(hint); }
    // Shows the hint on hovering; off means the control shows none.
    void SetShowHint(bool show);

    // The control's own font once set, else its parent's (ParentFont): the
    // widget then inherits the parent widget's font as well.
    TFont Font() const;
    void SetFont(const TFont &font);
    bool ParentFont() const { return !m_ownFont; }
    void SetColor(TColor color);

    TNotifyEvent OnClick;

protected:
    // Fires OnClick through the event guard.
    void Click();
    // Puts the widget where Left/Top/Width/Height say; a form places its window.
    virtual void PlaceWidget();

private:
    friend class TWinControl;
    QPointer<QWidget> m_widget;
    TWinControl *m_parent = nullptr;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    TAlign m_align = alNone;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_ownFont = false;
    TFont m_font;
};

// A control that can hold other controls and take the keyboard focus.
class TWinControl : public TControl
{
public:
    // `client` is where children are placed, when that is not the widget itself
    // (the inner page of a scroll box, the area below a form's menu).
    TWinControl(TComponent *AOwner, QWidget *widget, QWidget *client = nullptr);
    ~TWinControl() override;

    QWidget *ClientWidget() const { return m_client; }

    void SetTabOrder(int order);
    int TabOrder() const { return m_tabOrder; }
    void SetFocus();
    bool Focused() const;
    // True when the focus is on this control or on one inside it.
    bool ContainsFocus() const;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Lays the aligned children out in the client area, as the platform does:
    // top and bottom first, then left and right, then the client-filling one.
    void Realign();

protected:
    // Space kept free between the client area's edges and the aligned children.
    void SetAlignMargins(const QMargins &margins);

private:
    friend class TControl;
    QWidget *m_client;
    QMargins m_alignMargins;
    std::vector<TControl *> m_children;
    int m_tabOrder = -1;
};

// Creates a control of the form description: owned, named, placed in its
// parent at the stored position and size.
template<class T>
T *NewControl(TComponent *owner, TWinControl *parent, const char *name, int left, int top, int width, int height)
{
    auto control = NewComponent<T>(owner, name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}
