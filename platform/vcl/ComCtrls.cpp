#include "ComCtrls.h"

#include <QTabBar>
#include <QTabWidget>

namespace {
// The border between a page control's bounds and its page, as the platform
// draws it: 4 pixels at the sides and the bottom, 6 at the top.
const QMargins pageBorder(4, 6, 4, 4);
} // namespace

TTabSheet::TTabSheet(TComponent *AOwner) : TWinControl(AOwner, new QWidget)
{
    SetAlignMargins(pageBorder);
}

void TTabSheet::SetPageControl(TPageControl *pageControl)
{
    m_pageControl = pageControl;
    pageControl->TabWidget()->addTab(Widget(), Name());
    pageControl->updateTabRow();
}

void TTabSheet::SetTabVisible(bool visible)
{
    if (!m_pageControl)
        return;
    m_pageControl->TabWidget()->setTabVisible(m_pageControl->TabWidget()->indexOf(Widget()), visible);
    m_pageControl->updateTabRow();
}

void TTabSheet::SetCaption(const QString &caption)
{
    if (m_pageControl)
        m_pageControl->TabWidget()->setTabText(m_pageControl->TabWidget()->indexOf(Widget()), caption);
}

TPageControl::TPageControl(TComponent *AOwner) : TWinControl(AOwner, new QTabWidget)
{
    // Qt's own pane frame would come on top of the page's border.
    TabWidget()->setDocumentMode(true);
}

void TPageControl::updateTabRow()
{
    int shown = 0;
    for (int i = 0; i < TabWidget()->count(); ++i)
        shown += TabWidget()->isTabVisible(i);
    TabWidget()->tabBar()->setVisible(shown > 1);
}

QTabWidget *TPageControl::TabWidget() const { return static_cast<QTabWidget *>(Widget()); }

TTabSheet *TPageControl::ActivePage() const
{
    return dynamic_cast<TTabSheet *>(Controls::ControlOf(TabWidget()->currentWidget()));
}

void TPageControl::SetActivePage(TTabSheet *page) { TabWidget()->setCurrentWidget(page->Widget()); }
