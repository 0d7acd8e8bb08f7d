/*
 * Checks the life of a form from creation to destruction, then its modal, MDI and error handling
 * and the shared Application and Screen. Forms belong to Application or to another form, so
 * destruction is judged from outside, by a flag, a counter or the component count. A form closed
 * with caFree goes later, when events are processed, which is why those tests run the event queue
 * before they check.
 */
#include "VclFixture.h"

#include "StdCtrls.h"

#include <QApplication>
#include <QMdiArea>
#include <QTimer>

#include <functional>

namespace {

// Notes, when OnCreate fires, whether CreateForm had already stored the reference, and can throw
// from there. The constructor sets the handler, as CreateForm leaves the caller no moment between
// building the form and firing the event.
class TProbeForm : public TForm
{
public:
    explicit TProbeForm(TComponent *owner) : TForm(owner)
    {
        SetName(QStringLiteral("frmProbe"));
        SetBounds(10, 10, 300, 200);
        OnCreate = [this](TObject *) {
            referenceSetAtCreate = (created == this);
            if (failCreate)
                throw Exception(QStringLiteral("falhou"));
        };
    }
    static inline TProbeForm *created = nullptr;
    static inline bool failCreate = false;
    bool referenceSetAtCreate = false;
};

} // namespace

using FormsTest = VclFixture;

TEST_F(FormsTest, CreateFormStoresTheReferenceBeforeOnCreateAndOwnsTheForm)
{
    // The flag is static and outlives a test, so it is set here whatever ran before.
    TProbeForm::failCreate = false;
    Application->CreateForm(TProbeForm::created);
    ASSERT_NE(TProbeForm::created, nullptr);
    EXPECT_TRUE(TProbeForm::created->referenceSetAtCreate);
    EXPECT_EQ(TProbeForm::created->Owner(), Application);
    EXPECT_EQ(Application->MainForm(), TProbeForm::created);
    Application->DestroyForms();
    EXPECT_EQ(Application->ComponentCount(), 0);
}

TEST_F(FormsTest, FailedCreationDiscardsTheFormAndClearsTheReference)
{
    TProbeForm::failCreate = true;
    EXPECT_THROW(Application->CreateForm(TProbeForm::created), Exception);
    EXPECT_EQ(TProbeForm::created, nullptr);
    // The form that failed must not stay behind as a component of Application.
    EXPECT_EQ(Application->ComponentCount(), 0);
    TProbeForm::failCreate = false;
}

struct CloseCase { const char *name; TCloseAction action; bool visibleAfter; bool aliveAfter; };

class FormsClose : public VclFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(FormsClose, CloseCarriesOutTheActionOnCloseChose)
{
    TForm *main = nullptr;
    Application->CreateForm(main); // the main form's close would end the application
    auto *form = new TForm(Application);
    bool destroyed = false;
    // A form destroys the components it owns, so this one's destructor tells when the form goes.
    struct Watch : TComponent { bool *flag; Watch(TComponent *o, bool *f) : TComponent(o), flag(f) {} ~Watch() override { *flag = true; } };
    new Watch(form, &destroyed);
    form->OnClose = [](TObject *, TCloseAction &action) { action = GetParam().action; };
    form->Show();
    form->Close();
    QCoreApplication::sendPostedEvents();
    QTimer::singleShot(0, [] {});
    QCoreApplication::processEvents();
    EXPECT_EQ(destroyed, !GetParam().aliveAfter);
    // The pointer dangles once the form is destroyed, so visibility is asked only of a form that
    // lives.
    if (!destroyed) {
        EXPECT_EQ(form->IsShowing(), GetParam().visibleAfter);
    }
    Application->DestroyForms(); // while the flag the watch sets still exists
}

INSTANTIATE_TEST_SUITE_P(Table, FormsClose, ::testing::Values(
    CloseCase{"none", caNone, true, true},
    CloseCase{"hide", caHide, false, true},
    CloseCase{"free", caFree, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A form closed with caFree and then destroyed some other way before the event
// loop ran (the host destroys the forms before unloading a module) must not be
// deleted again when the deferred deletion comes due.
class TCountedForm : public TForm
{
public:
    explicit TCountedForm(TComponent *owner) : TForm(owner) {}
    ~TCountedForm() override { ++destructions; }
    // Static, so that it can be read once the forms are gone; the test resets it for each case.
    static inline int destructions = 0;
};

struct DestroyCase { const char *name; std::function<void(TComponent *owner, TForm *form)> destroy; };

class FormsReleased : public VclFixture, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(FormsReleased, ReleasedFormIsDestroyedExactlyOnce)
{
    auto *owner = new TForm(Application);
    TCountedForm::destructions = 0;
    auto *form = new TCountedForm(owner);
    form->OnClose = [](TObject *, TCloseAction &action) { action = caFree; };
    form->Show();
    form->Close();
    // Close has only requested the deletion, so the form still exists here and can be passed on.
    // Whichever way it goes, the pending request must not destroy it a second time.
    GetParam().destroy(owner, form);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(TCountedForm::destructions, 1);
    Application->DestroyForms();
}

// The first two cases destroy the form through its owner, ahead of the deferred deletion; the
// third adds a second request to the one pending.
INSTANTIATE_TEST_SUITE_P(Table, FormsReleased, ::testing::Values(
    DestroyCase{"application_destroys_forms", [](TComponent *, TForm *) { Application->DestroyForms(); }},
    DestroyCase{"owner_destroyed", [](TComponent *owner, TForm *) { delete owner; }},
    DestroyCase{"released_again", [](TComponent *, TForm *form) { form->Release(); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FormsTest, MdiChildClosesMinimisedByDefaultAndWindowStateRestores)
{
    TForm *main = nullptr;
    Application->CreateForm(main);
    Application->SetMdiArea(new QMdiArea(main->ClientWidget()));
    main->Show();
    auto *child = new TForm(Application);
    child->SetFormStyle(fsMDIChild);
    child->Show();
    child->Close();
    EXPECT_EQ(child->WindowState(), wsMinimized);
    child->SetWindowState(wsNormal);
    EXPECT_EQ(child->WindowState(), wsNormal);
    child->SetWindowState(wsMaximized);
    EXPECT_EQ(child->WindowState(), wsMaximized);
    Application->DestroyForms();
    // The area was a child of the main form's client widget, so Application must not keep pointing
    // to it.
    Application->SetMdiArea(nullptr);
}

TEST_F(FormsTest, ShowModalReturnsWhenClosedAfterOnCloseRan)
{
    TForm *main = nullptr;
    Application->CreateForm(main);
    auto *dialog = new TForm(Application);
    QStringList trace;
    dialog->OnClose = [&](TObject *, TCloseAction &action) {
        trace << QStringLiteral("OnClose");
        // The first request is refused; the dialog stays up.
        action = trace.size() == 1 ? caNone : caHide;
    };
    // ShowModal blocks, so these steps are queued beforehand and run inside its event loop.
    QTimer::singleShot(0, [&] {
        trace << (dialog->IsModal() ? "modal" : "not modal");
        dialog->Close();
        dialog->Close();
    });
    const int result = dialog->ShowModal();
    trace << QStringLiteral("returned");
    EXPECT_EQ(trace, (QStringList{"modal", "OnClose", "OnClose", "returned"}));
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(dialog->IsShowing());
}

TEST_F(FormsTest, EventGuardShowsErrorsAndKeepsAbortSilent)
{
    // An exception that escaped the guard would end the test here. Of the three, only EAbort may
    // leave no text.
    Controls::FireEvent([] { throw Exception(QString::fromUtf8("Situação inválida.")); });
    Controls::FireEvent([] { throw EAbort(); });
    Controls::FireEvent([] { throw std::runtime_error("plain"); });
    EXPECT_EQ(messages.texts, (QStringList{QString::fromUtf8("Situação inválida."), QStringLiteral("plain")}));
}

TEST_F(FormsTest, ScreenCursorMapsPlatformNumbersToTheOverrideCursor)
{
    Screen->SetCursor(crHourGlass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt stacks override cursors: were the second hourglass pushed onto the first, one crDefault
    // would leave it showing.
    Screen->SetCursor(crHourGlass);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// Uses no fixture, whose own Initialization would add to the count. Two start-ups need two
// shut-downs: the first Finalization leaves Application in place, the second clears it and Screen.
TEST(FormsUnit, StartUpAndShutDownActOnceAcrossRepeatedCalls)
{
    Forms::Initialization();
    TApplication *first = Application;
    Forms::Initialization();
    EXPECT_EQ(Application, first);
    Forms::Finalization();
    EXPECT_EQ(Application, first);
    Forms::Finalization();
    EXPECT_EQ(Application, nullptr);
    EXPECT_EQ(Screen, nullptr);
}
