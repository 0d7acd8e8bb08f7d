/*
 * Checks how controls behave inside a form: the space aligned panels get, the order of OnExit
 * events, and a menu shortcut pressed while an edit has the focus. Each test builds its controls
 * on a form owned by the Application the fixture makes, and sets parents apart from owners. The
 * two focus tests first activate the form's window, as Qt gives the keyboard focus only within the
 * active one.
 */
#include "VclFixture.h"

#include "ExtCtrls.h"
#include "Menus.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QMenuBar>
#include <QTest>

using ControlsTest = VclFixture;

TEST_F(ControlsTest, AlignedChildrenShareTheParentsClientArea)
{
    auto *form = new TForm(Application);
    form->SetBounds(0, 0, 400, 300);
    auto *panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBevelOuter(bvNone);
    panel->SetBounds(0, 0, 400, 300);
    auto *top = new TPanel(form), *bottom = new TPanel(form), *client = new TPanel(form);
    // The width of 10 and the client panel's height of 1 must give way to the alignment; only the
    // heights 30 and 66 count. Bottom then starts at 300 - 66 = 234, and client gets 300 - 30 - 66
    // = 204 below top.
    for (auto [control, align, height] : {std::tuple{top, alTop, 30}, {bottom, alBottom, 66}, {client, alClient, 1}}) {
        control->SetParent(panel);
        control->SetBounds(0, 0, 10, height);
        control->SetAlign(align);
    }
    EXPECT_EQ(QRect(top->Left(), top->Top(), top->Width(), top->Height()), QRect(0, 0, 400, 30));
    EXPECT_EQ(QRect(bottom->Left(), bottom->Top(), bottom->Width(), bottom->Height()), QRect(0, 234, 400, 66));
    EXPECT_EQ(QRect(client->Left(), client->Top(), client->Width(), client->Height()), QRect(0, 30, 400, 204));
}

TEST_F(ControlsTest, ExitFiresInnermostFirstAndOnlyWhenFocusLeavesTheContainer)
{
    TForm *form = nullptr;
    Application->CreateForm(form);
    auto *group = new TGroupBox(form);
    group->SetParent(form);
    group->SetBounds(0, 0, 200, 100);
    auto *first = new TCustomEdit(form), *second = new TCustomEdit(form), *outside = new TCustomEdit(form);
    first->SetParent(group);
    second->SetParent(group);
    outside->SetParent(form);
    QStringList trace;
    first->OnExit = [&](TObject *) { trace << "first"; };
    second->OnExit = [&](TObject *) { trace << "second"; };
    group->OnExit = [&](TObject *) { trace << "group"; };
    form->Show();
    QApplication::setActiveWindow(form->Widget());
    first->SetFocus();
    // The focus stays inside the group, so only the edit it left may fire.
    second->SetFocus();
    EXPECT_EQ(trace, QStringList{"first"});
    outside->SetFocus();
    EXPECT_EQ(trace, (QStringList{"first", "second", "group"}));
}

TEST_F(ControlsTest, MenuShortcutFiresTheEntryFromAnywhereInItsWindow)
{
    TForm *form = nullptr;
    Application->CreateForm(form);
    auto *menu = new TMainMenu(form);
    auto *top = new TMenuItem(form), *entry = new TMenuItem(form);
    top->SetCaption(QStringLiteral("&Manutenção"));
    entry->SetCaption(QStringLiteral("&Filtrar"));
    // 16384 for Ctrl plus 76, the code of L.
    entry->SetShortCut(16460); // Ctrl+L as stored
    top->Add(entry);
    menu->Add(top);
    form->SetMenu(menu);
    auto *edit = new TCustomEdit(form);
    edit->SetParent(form);
    int clicks = 0;
    entry->OnClick = [&](TObject *) { ++clicks; };
    form->Show();
    QApplication::setActiveWindow(form->Widget());
    edit->SetFocus();
    EXPECT_EQ(entry->Action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    // The key goes to the edit, not to the menu, so the shortcut has to be found through the
    // window.
    QTest::keyClick(edit->Widget(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    entry->SetEnabled(false);
    QTest::keyClick(edit->Widget(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
}
