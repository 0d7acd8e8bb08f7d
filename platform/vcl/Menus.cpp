/*
 * Wraps Qt's menu classes in components. An entry creates its QAction in the constructor, and a
 * menu bar, a popup or a parent entry shows it by adding that same action to its own widget, so a
 * change to the action shows wherever it was added. A click or shortcut arrives as the action's
 * triggered signal and goes through Click() to OnClick. The containers keep plain pointers and
 * delete their own Qt widget, not the entries added to them.
 */
#include "Menus.h"

#include "Controls.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace Menus {

QKeySequence ToKeySequence(TShortCut shortCut)
{
    if (!shortCut)
        return {};
    // The low byte is the key and the high bits are the modifiers. Letters and digits have the
    // same codes in Qt, so 0x4053 gives 0x53 with Ctrl, which is Ctrl+S.
    int key = shortCut & 0xFF;
    // Function keys need moving to Qt's range: 0x74 becomes Key_F1 + 4, which is F5.
    if (key >= 0x70 && key <= 0x87) // F1..F24
        key = Qt::Key_F1 + (key - 0x70);
    int modifiers = 0;
    if (shortCut & scShift) modifiers |= Qt::SHIFT;
    if (shortCut & scCtrl) modifiers |= Qt::CTRL;
    if (shortCut & scAlt) modifiers |= Qt::ALT;
    return QKeySequence(key | modifiers);
}

TShortCut ShortCut(int virtualKey, unsigned short modifiers)
{
    return TShortCut((virtualKey & 0xFF) | modifiers);
}

} // namespace Menus

TMenuItem::TMenuItem(TComponent *AOwner) : TComponent(AOwner), m_action(new QAction)
{
    // Shortcuts work anywhere inside the window the menu belongs to.
    m_action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(m_action, &QAction::triggered, [this] { Click(); });
}

TMenuItem::~TMenuItem()
{
    // Neither object has a Qt parent, and setMenu() does not pass ownership to the action, so both
    // are deleted here.
    delete m_subMenu;
    delete m_action;
}

void TMenuItem::SetName(const QString &name)
{
    TComponent::SetName(name);
    m_action->setObjectName(name);
}

QString TMenuItem::Caption() const { return m_caption; }

// A separator shows as a line only: its "-" is no text of the entry.
void TMenuItem::SetCaption(const QString &caption)
{
    m_caption = caption;
    const bool separator = caption == QLatin1String("-");
    m_action->setSeparator(separator);
    m_action->setText(separator ? QString() : caption);
    if (m_subMenu)
        m_subMenu->setTitle(m_action->text());
}

void TMenuItem::SetShortCut(TShortCut shortCut)
{
    m_shortCut = shortCut;
    m_action->setShortcut(Menus::ToKeySequence(shortCut));
}

bool TMenuItem::Enabled() const { return m_action->isEnabled(); }
void TMenuItem::SetEnabled(bool enabled) { m_action->setEnabled(enabled); }
bool TMenuItem::Visible() const { return m_action->isVisible(); }
void TMenuItem::SetVisible(bool visible) { m_action->setVisible(visible); }
bool TMenuItem::Checked() const { return m_action->isChecked(); }

void TMenuItem::SetChecked(bool checked)
{
    // Qt ignores setChecked() on an action that is not checkable, so this comes first.
    m_action->setCheckable(true);
    m_action->setChecked(checked);
}

QMenu *TMenuItem::SubMenu()
{
    if (!m_subMenu) {
        // Created on first use, because an action with a menu is shown as a submenu even while
        // that menu is empty.
        m_subMenu = new QMenu;
        m_subMenu->setTitle(m_action->text());
        m_action->setMenu(m_subMenu);
    }
    return m_subMenu;
}

void TMenuItem::Add(TMenuItem *item)
{
    m_items.push_back(item);
    SubMenu()->addAction(item->Action());
}

void TMenuItem::Click()
{
    // Qt does not trigger a disabled action, but code can call Click() directly, so the state is
    // tested here too.
    if (OnClick && m_action->isEnabled())
        Controls::FireEvent([this] { OnClick(this); });
}

TMenuItem *NewMenuItem(TComponent *owner, const char *name, const char *caption, TMenuItem *menu)
{
    auto item = NewComponent<TMenuItem>(owner, name);
    item->SetCaption(QString::fromUtf8(caption));
    if (menu)
        menu->Add(item);
    return item;
}

TMainMenu::TMainMenu(TComponent *AOwner) : TComponent(AOwner), m_menuBar(new QMenuBar) {}

TMainMenu::~TMainMenu()
{
    delete m_menuBar;
}

void TMainMenu::Add(TMenuItem *item)
{
    m_items.push_back(item);
    m_menuBar->addAction(item->Action());
}

TPopupMenu::TPopupMenu(TComponent *AOwner) : TComponent(AOwner), m_menu(new QMenu) {}

TPopupMenu::~TPopupMenu()
{
    delete m_menu;
}

void TPopupMenu::Add(TMenuItem *item)
{
    m_menu->addAction(item->Action());
}
