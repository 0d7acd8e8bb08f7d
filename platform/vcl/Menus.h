#pragma once

#include "Classes.h"

#include <QKeySequence>

class QAction;
class QMenu;
class QMenuBar;

// A shortcut as the platform stores it: a virtual-key code plus modifier bits.
using TShortCut = unsigned short;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

namespace Menus {
QKeySequence ToKeySequence(TShortCut shortCut);
TShortCut ShortCut(int virtualKey, unsigned short modifiers);
} // namespace Menus

// A menu entry; an entry with entries of its own is a submenu. The caption
// "-" makes a separator. An ampersand marks the access key.
class TMenuItem : public TComponent
{
public:
    explicit TMenuItem(TComponent *AOwner);
    ~TMenuItem() override;

    void SetName(const QString &name) override;

    QString Caption() const;
    void SetCaption(const QString &caption);
    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut shortCut);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);
    // A checked entry shows its mark; an entry that is ever checked can be.
    bool Checked() const;
    void SetChecked(bool checked);

    void Add(TMenuItem *item);
    const std::vector<TMenuItem *> &Items() const { return m_items; }
    int Count() const { return int(m_items.size()); }

    QAction *Action() const { return m_action; }
    QMenu *SubMenu();

    // Fires OnClick through the event guard, as a click or the shortcut does.
    void Click();

    TNotifyEvent OnClick;

private:
    QAction *m_action;
    QMenu *m_subMenu = nullptr;
    std::vector<TMenuItem *> m_items;
    QString m_caption;
    TShortCut m_shortCut = 0;
};

// A form's menu bar; its top-level entries are the items.
class TMainMenu : public TComponent
{
public:
    explicit TMainMenu(TComponent *AOwner);
    ~TMainMenu() override;

    void Add(TMenuItem *item);
    const std::vector<TMenuItem *> &Items() const { return m_items; }
    QMenuBar *MenuBar() const { return m_menuBar; }

private:
    QMenuBar *m_menuBar;
    std::vector<TMenuItem *> m_items;
};

// Creates a menu entry of the form description, appended to `menu` if given.
TMenuItem *NewMenuItem(TComponent *owner, const char *name, const char *caption, TMenuItem *menu = nullptr);

class TPopupMenu : public TComponent
{
public:
    explicit TPopupMenu(TComponent *AOwner);
    ~TPopupMenu() override;

    void Add(TMenuItem *item);
    QMenu *Menu() const { return m_menu; }

private:
    QMenu *m_menu;
};
