#include "Forms.h"

#include "Dialogs.h"
#include "Menus.h"
#include "SysInit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

TApplication *Application = nullptr;
TScreen *Screen = nullptr;

namespace {

// The non-client metrics the stored window sizes were designed with, at 96
// pixels per inch: a sizing frame of 4 pixels on each side and a caption bar
// of 26 pixels.
constexpr int designedFrame = 4;
constexpr int designedCaption = 26;

// An MDI child's menu entries join the main form's menu bar, after its own,
// while that child is the active one, as MDI frames merge their children's
// menus. Activation passing to a dialog, or to no child while the merged one
// is still shown, changes nothing.
class MdiMenuMerge : public QObject
{
public:
    explicit MdiMenuMerge(QMdiArea *area) : QObject(area)
    {
        connect(area, &QMdiArea::subWindowActivated, this, &MdiMenuMerge::activated);
    }

    void activated(QMdiSubWindow *window)
    {
        if (window == m_merged || (!window && m_merged && m_merged->isVisible()))
            return;
        unmerge();
        TForm *child = window ? dynamic_cast<TForm *>(Controls::ControlOf(window->widget())) : nullptr;
        QMenuBar *bar = mainMenuBar();
        if (!child || !child->Menu() || !bar)
            return;
        m_merged = window;
        m_merged->installEventFilter(this);
        m_bar = bar;
        for (TMenuItem *item : child->Menu()->Items()) {
            bar->addAction(item->Action());
            m_actions.append(item->Action());
        }
    }

    // A hidden child takes its menu away, whatever the area activates next.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_merged && event->type() == QEvent::Hide)
            unmerge();
        return false;
    }

private:
    static QMenuBar *mainMenuBar()
    {
        TForm *main = Application ? Application->MainForm() : nullptr;
        return main && main->Menu() ? main->Menu()->MenuBar() : nullptr;
    }

    void unmerge()
    {
        for (const QPointer<QAction> &action : std::as_const(m_actions))
            if (action && m_bar)
                m_bar->removeAction(action);
        m_actions.clear();
        if (m_merged)
            m_merged->removeEventFilter(this);
        m_merged = nullptr;
    }

    QPointer<QMdiSubWindow> m_merged;
    QPointer<QMenuBar> m_bar;
    QList<QPointer<QAction>> m_actions;
};

// Routes a window's close request (the title bar's button, Alt+F4, the MDI
// frame's close) through TForm::Close, so OnClose decides what happens, and
// its activation to OnActivate.
class WindowEvents : public QObject
{
public:
    WindowEvents(QObject *parent, TForm *form) : QObject(parent), m_form(form) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && m_form->OnActivate)
            Controls::FireEvent([this] { m_form->OnActivate(m_form); });
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        Controls::FireEvent([this] { m_form->Close(); });
        return true;
    }

private:
    TForm *m_form;
};

QWidget *newScrollPage(QScrollArea *area)
{
    auto page = new QWidget;
    area->setWidget(page);
    area->setWidgetResizable(true);
    return page;
}

QWidget *newFormClient(QWidget *window)
{
    auto layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto client = new QWidget(window);
    layout->addWidget(client, 1);
    return client;
}

// The chain of containers from a widget's control out to its form, innermost first.
std::vector<TWinControl *> controlChain(QWidget *widget)
{
    std::vector<TWinControl *> chain;
    for (; widget; widget = widget->parentWidget())
        if (auto control = dynamic_cast<TWinControl *>(Controls::ControlOf(widget)))
            chain.push_back(control);
    return chain;
}

bool contains(const std::vector<TWinControl *> &chain, TWinControl *control)
{
    return std::find(chain.begin(), chain.end(), control) != chain.end();
}

// Focus moved: the controls it left get OnExit, innermost first; those it
// entered get OnEnter, outermost first. Focus passing to another window (a
// message box, another form) and back is no move within a form.
void fireFocusEvents(QWidget *old, QWidget *now)
{
    if (!old || !now || old->window() != now->window() || Controls::FocusEventsSuspended::Active())
        return;
    const auto left = controlChain(old);
    const auto entered = controlChain(now);
    for (TWinControl *control : left)
        if (!contains(entered, control) && control->OnExit)
            Controls::FireEvent([control] { control->OnExit(control); });
    for (auto it = entered.rbegin(); it != entered.rend(); ++it)
        if (!contains(left, *it) && (*it)->OnEnter)
            Controls::FireEvent([control = *it] { control->OnEnter(control); });
}

// A focused control becomes its form's active control.
void rememberActiveControl(QWidget *now)
{
    const auto chain = controlChain(now);
    if (chain.empty())
        return;
    if (TForm *form = GetParentForm(chain.front()))
        form->SetActiveControl(chain.front());
}

int formsStartupCounter = 0;

} // namespace

TScrollBox::TScrollBox(TComponent *AOwner) : TScrollBox(AOwner, new QScrollArea) {}

TScrollBox::TScrollBox(TComponent *AOwner, QScrollArea *area) : TWinControl(AOwner, area, newScrollPage(area)) {}

void TScrollBox::SetBorderStyle(TBorderStyle style)
{
    static_cast<QScrollArea *>(Widget())->setFrameShape(style == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

TForm::TForm(TComponent *AOwner) : TForm(AOwner, new QWidget) {}

TForm::TForm(TComponent *AOwner, QWidget *window) : TWinControl(AOwner, window, newFormClient(window))
{
    window->installEventFilter(new WindowEvents(window, this));
    TControl::SetVisible(false);
    // The form's font is every control's that has none of its own.
    SetFont(TFont{});
}

TForm::~TForm()
{
    if (m_modalLoop)
        m_modalLoop->quit();
    if (m_subWindow) {
        m_subWindow->removeEventFilter(m_subWindowEvents);
        m_subWindow->setWidget(nullptr);
        m_subWindow->deleteLater();
    }
}

QString TForm::Caption() const
{
    return Widget()->windowTitle();
}

void TForm::SetCaption(const QString &caption)
{
    Widget()->setWindowTitle(caption);
}

int TForm::menuBarHeight() const
{
    const bool inWindow = m_menu && m_menu->MenuBar()->parentWidget() == Widget();
    return inWindow ? m_menu->MenuBar()->sizeHint().height() : 0;
}

void TForm::SetClientSize(int width, int height)
{
    SetBounds(Left(), Top(), width + 2 * designedFrame,
              height + designedCaption + 2 * designedFrame + menuBarHeight());
}

int TForm::ClientWidth() const
{
    return Width() - 2 * designedFrame;
}

int TForm::ClientHeight() const
{
    return Height() - designedCaption - 2 * designedFrame - menuBarHeight();
}

void TForm::SetMenu(TMainMenu *menu)
{
    m_menu = menu;
    static_cast<QVBoxLayout *>(Widget()->layout())->insertWidget(0, menu->MenuBar());
    PlaceWidget();
}

TWinControl *TForm::ActiveControl() const
{
    return dynamic_cast<TWinControl *>(Controls::ControlOf(m_activeControl));
}

void TForm::SetActiveControl(TWinControl *control)
{
    m_activeControl = control ? control->Widget() : nullptr;
}

QWidget *TForm::Window() const
{
    return m_subWindow ? static_cast<QWidget *>(m_subWindow) : Widget();
}

// Qt draws the frame itself: the window is sized so that the client area,
// not the frame, has the designed size.
void TForm::PlaceWidget()
{
    const QSize client(ClientWidth(), ClientHeight() + menuBarHeight());
    if (m_subWindow) {
        const QMargins frame = m_subWindow->contentsMargins();
        m_subWindow->setGeometry(Left(), Top(), client.width() + frame.left() + frame.right(),
                                 client.height() + frame.top() + frame.bottom());
        return;
    }
    Widget()->resize(client);
    Widget()->move(Left(), Top());
}

void TForm::EnsureWindow()
{
    if (m_windowReady)
        return;
    m_windowReady = true;
    if (m_formStyle == fsMDIChild && Application && Application->MdiArea()) {
        if (m_menu) {
            // Shown in the main form's menu bar instead, while this child is active.
            Widget()->layout()->removeWidget(m_menu->MenuBar());
            m_menu->MenuBar()->setParent(nullptr);
        }
        m_subWindow = Application->MdiArea()->addSubWindow(Widget());
        m_subWindowEvents = new WindowEvents(m_subWindow, this);
        m_subWindow->installEventFilter(m_subWindowEvents);
        m_subWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        m_subWindow->ensurePolished();
        PlaceWidget();
        return;
    }
    // Other forms stand over the main form, as its dialogs.
    TForm *mainForm = Application ? Application->MainForm() : nullptr;
    if (mainForm && mainForm != this)
        Widget()->setParent(mainForm->Widget(), Qt::Dialog);
    PlaceWidget();
}

void TForm::Show()
{
    EnsureWindow();
    TControl::SetVisible(true);
    Window()->show();
    Widget()->show();
    Window()->raise();
    Window()->activateWindow();
    if (m_subWindow)
        Application->MdiArea()->setActiveSubWindow(m_subWindow);
    // Hiding took the keyboard from the form; it goes back where it was.
    if (TWinControl *control = ActiveControl())
        control->SetFocus();
}

void TForm::Hide()
{
    TControl::SetVisible(false);
    Window()->hide();
}

bool TForm::IsShowing() const
{
    return Window()->isVisible();
}

TWindowState TForm::WindowState() const
{
    const Qt::WindowStates state = Window()->windowState();
    return state & Qt::WindowMinimized ? wsMinimized : state & Qt::WindowMaximized ? wsMaximized : wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    EnsureWindow();
    QWidget *window = Window();
    switch (state) {
    case wsNormal: window->showNormal(); break;
    case wsMinimized: window->showMinimized(); break;
    case wsMaximized: window->showMaximized(); break;
    }
}

int TForm::ShowModal()
{
    if (IsModal())
        throw Exception(QStringLiteral("Não é possível exibir uma janela modal que já está aberta."));
    EnsureWindow();
    m_modalResult = mrNone;
    Widget()->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_modalLoop = &loop;
    Show();
    loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
    Hide();
    Widget()->setWindowModality(Qt::NonModal);
    return m_modalResult;
}

void TForm::SetModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone && m_modalLoop)
        CloseModal();
}

// A modal form's close still asks OnClose; caNone keeps it open.
void TForm::CloseModal()
{
    const TCloseAction action = DoClose(caHide);
    if (action == caNone) {
        m_modalResult = mrNone;
        return;
    }
    m_modalLoop->quit();
    if (action == caFree)
        Release();
}

TCloseAction TForm::DoClose(TCloseAction action)
{
    if (OnClose)
        OnClose(this, action);
    return action;
}

void TForm::Close()
{
    if (IsModal()) {
        SetModalResult(mrCancel);
        return;
    }
    const TCloseAction action = DoClose(m_formStyle == fsMDIChild ? caMinimize : caHide);
    // Closing the main form ends the application.
    if (action != caNone && Application && Application->MainForm() == this) {
        Hide();
        QApplication::quit();
        return;
    }
    switch (action) {
    case caNone: break;
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree:
        Hide();
        Release();
        break;
    }
}

void TForm::Release()
{
    QTimer::singleShot(0, &m_releaseContext, [this] { delete this; });
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

// Through the widgets: a page stands in its page control without being its child.
TForm *GetParentForm(const TControl *control)
{
    for (const QWidget *widget = control ? control->Widget() : nullptr; widget; widget = widget->parentWidget())
        if (auto *form = dynamic_cast<TForm *>(Controls::ControlOf(widget)))
            return form;
    return nullptr;
}

TApplication::TApplication() : TComponent(nullptr) {}

void TApplication::SetMdiArea(QMdiArea *area)
{
    m_mdiArea = area;
    if (area)
        new MdiMenuMerge(area);
}

TApplication::~TApplication()
{
    DestroyForms();
}

void TApplication::HandleException(const std::exception &e)
{
    if (dynamic_cast<const EAbort *>(&e))
        return;
    const auto *error = dynamic_cast<const Exception *>(&e);
    Dialogs::ShowMessage(Dialogs::MessageKind::Error, error ? error->Message() : QString::fromUtf8(e.what()));
}

void TApplication::DestroyForms()
{
    std::vector<TForm *> forms;
    for (auto it = Components().rbegin(); it != Components().rend(); ++it)
        if (auto form = dynamic_cast<TForm *>(*it))
            forms.push_back(form);
    m_mainForm = nullptr;
    for (TForm *form : forms)
        RemoveComponent(form);
}

TScreen::TScreen() : TComponent(nullptr)
{
    m_focusWatch = QObject::connect(qApp, &QApplication::focusChanged, [](QWidget *old, QWidget *now) {
        rememberActiveControl(now);
        fireFocusEvents(old, now);
    });
}

TScreen::~TScreen()
{
    QObject::disconnect(m_focusWatch);
    SetCursor(crDefault);
}

void TScreen::SetCursor(TCursor cursor)
{
    m_cursor = cursor;
    if (cursor == crDefault) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        return;
    }
    const Qt::CursorShape shape = cursor == crHourGlass ? Qt::WaitCursor
                                  : cursor == crIBeam   ? Qt::IBeamCursor
                                  : cursor == crHandPoint ? Qt::PointingHandCursor
                                                          : Qt::ArrowCursor;
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(shape);
    else
        QApplication::setOverrideCursor(shape);
}

namespace Forms {

void Initialization()
{
    if (!SysInit::UnitStarting(formsStartupCounter))
        return;
    Application = new TApplication;
    Screen = new TScreen;
}

void Finalization()
{
    if (!SysInit::UnitStopping(formsStartupCounter))
        return;
    delete Screen;
    Screen = nullptr;
    delete Application;
    Application = nullptr;
}

} // namespace Forms
