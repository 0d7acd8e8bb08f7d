#include "ComCtrls.h"

#include <QTabWidget>

TTabSheet::TTabSheet(TComponent *AOwner) : TWinControl(AOwner, new QWidget) {}

void TTabSheet::SetPageControl(TPageControl *pageControl)
{
    m_pageControl = pageControl;
    pageControl->TabWidget()->addTab(Widget(), Name());
}

void TTabSheet::SetCaption(const QString &caption)
{
    if (m_pageControl)
        m_pageControl->TabWidget()->setTabText(m_pageControl->TabWidget()->indexOf(Widget()), caption);
}

TPageControl::TPageControl(TComponent *AOwner) : TWinControl(AOwner, new QTabWidget) {}

QTabWidget *TPageControl::TabWidget() const { return static_cast<QTabWidget *>(Widget()); }

TTabSheet *TPageControl::ActivePage() const
{
    return dynamic_cast<TTabSheet *>(Controls::ControlOf(TabWidget()->currentWidget()));
}

void TPageControl::SetActivePage(TTabSheet *page) { TabWidget()->setCurrentWidget(page->Widget()); }
