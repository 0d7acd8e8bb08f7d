#pragma once

#include "Controls.h"
#include "SysUtils.h"

#include <QEventLoop>
#include <QObject>

class QMdiArea;
class QScrollArea;
class QMdiSubWindow;
class TMainMenu;

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TPosition { poDesigned, poScreenCenter, poMainFormCenter };

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

using TCloseEvent = std::function<void(TObject *Sender, TCloseAction &Action)>;

// A scrolling container.
enum TBorderStyle { bsNone, bsSingle };

class TScrollBox : public TWinControl
{
public:
    explicit TScrollBox(TComponent *AOwner);
    // bsSingle (the default) draws a sunken border inside the box's bounds.
    void SetBorderStyle(TBorderStyle style);

private:
    TScrollBox(TComponent *AOwner, QScrollArea *area);
};

// A window. Its derived class's constructor is the form's stored description:
// it creates the components and sets their settings and event bindings.
//
// Left, Top, Width and Height are the window's outer bounds, frame included,
// as the description stores them; the client area is what the frame, the
// caption bar and the form's own menu bar leave of them. An MDI child shows
// its menu in the main form's menu bar while it is active, so the whole
// client area is its own.
class TForm : public TWinControl
{
public:
    explicit TForm(TComponent *AOwner);
    ~TForm() override;

    QString Caption() const;
    void SetCaption(const QString &caption);

    TFormStyle FormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle style) { m_formStyle = style; }
    void SetPosition(TPosition position) { m_position = position; }
    void SetClientSize(int width, int height);
    int ClientWidth() const;
    int ClientHeight() const;
    void SetMenu(TMainMenu *menu);
    TMainMenu *Menu() const { return m_menu; }

    // The control that has the keyboard in this form, or gets it when the
    // form is shown: the last one focused in it.
    TWinControl *ActiveControl() const;
    void SetActiveControl(TWinControl *control);

    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    // Makes the form visible and brings it to the front.
    void Show();
    void Hide();
    bool IsShowing() const;
    // Shows the form modally in a nested event loop; returns when it closes.
    int ShowModal();
    bool IsModal() const { return m_modalLoop != nullptr; }
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result);

    // Asks OnClose for the close action and carries it out.
    void Close();
    // Destroys the form once the current event has been handled.
    void Release();

    // Fired once by Application->CreateForm, after the reference is stored.
    void DoCreate();

    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;

    // The window Qt shows: the frame for an MDI child, else the form's widget.
    QWidget *Window() const;

protected:
    void PlaceWidget() override;

private:
    TForm(TComponent *AOwner, QWidget *window);
    void EnsureWindow();
    // The height of the menu bar inside the window: none for an MDI child.
    int menuBarHeight() const;
    TCloseAction DoClose(TCloseAction action);
    void CloseModal();

    TMainMenu *m_menu = nullptr;
    QPointer<QWidget> m_activeControl;
    TFormStyle m_formStyle = fsNormal;
    TPosition m_position = poDesigned;
    QMdiSubWindow *m_subWindow = nullptr;
    QObject *m_subWindowEvents = nullptr; // routes the frame's close and activation
    bool m_windowReady = false;
    QEventLoop *m_modalLoop = nullptr;
    int m_modalResult = mrNone;
    // The context of a pending Release: it dies with the form, so a form
    // destroyed some other way first (its owner, DestroyForms) is not deleted again.
    QObject m_releaseContext;
};

// The form a control stands in, or nullptr while it stands in none.
TForm *GetParentForm(const TControl *control);

// The application object: it creates the forms, owns them and shows the
// errors that reach the event loop.
class TApplication : public TComponent
{
public:
    TApplication();
    ~TApplication() override;

    // Constructs the form, stores it in `reference`, then fires its creation
    // event. A failure discards the half-made form, clears the reference and
    // goes on to the caller. The first form created is the main form.
    template<class T>
    void CreateForm(T *&reference)
    {
        T *form = new T(this);
        reference = form;
        try {
            form->DoCreate();
        } catch (...) {
            reference = nullptr;
            delete form;
            throw;
        }
        if (!m_mainForm)
            m_mainForm = form;
    }

    TForm *MainForm() const { return m_mainForm; }
    // The multiple-document area of the main form, where MDI children open.
    QMdiArea *MdiArea() const { return m_mdiArea; }
    // The area's active child's menu joins the main form's menu bar.
    void SetMdiArea(QMdiArea *area);

    // The default error display: EAbort is silent, anything else is shown.
    void HandleException(const std::exception &e);
    QString Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }

    // Destroys every form the application owns, last created first.
    void DestroyForms();

private:
    TForm *m_mainForm = nullptr;
    QMdiArea *m_mdiArea = nullptr;
    QString m_title;
};

// The screen object: the application-wide cursor.
class TScreen : public TComponent
{
public:
    TScreen();
    ~TScreen() override;

    TCursor Cursor() const { return m_cursor; }
    // Any cursor other than crDefault overrides every window's own cursor.
    void SetCursor(TCursor cursor);

private:
    TCursor m_cursor = crDefault;
    QMetaObject::Connection m_focusWatch;
};

extern TApplication *Application;
extern TScreen *Screen;

namespace Forms {
// Unit start-up: creates Application and Screen. Shut-down destroys them.
void Initialization();
void Finalization();
} // namespace Forms
