#pragma once

#include "Controls.h"

class QTabWidget;
class TPageControl;

class TTabSheet : public TWinControl
{
public:
    explicit TTabSheet(TComponent *AOwner);
    // Adds the sheet as the control's last page.
    void SetPageControl(TPageControl *pageControl);
    void SetCaption(const QString &caption);
    // A page without its tab is still a page: it is shown by making it the
    // active one.
    void SetTabVisible(bool visible);

private:
    TPageControl *m_pageControl = nullptr;
};

// Pages with a tab each. With at most one tab to show the tab row takes no
// room, and a page's display area keeps the platform's border inside the
// control's bounds.
class TPageControl : public TWinControl
{
public:
    explicit TPageControl(TComponent *AOwner);
    QTabWidget *TabWidget() const;
    TTabSheet *ActivePage() const;
    void SetActivePage(TTabSheet *page);

private:
    friend class TTabSheet;
    void updateTabRow();
};
