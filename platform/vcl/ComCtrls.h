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

private:
    TPageControl *m_pageControl = nullptr;
};

// Pages with a tab each; a single page shows no tab, and its display area
// keeps the platform's border inside the control's bounds.
class TPageControl : public TWinControl
{
public:
    explicit TPageControl(TComponent *AOwner);
    QTabWidget *TabWidget() const;
    TTabSheet *ActivePage() const;
    void SetActivePage(TTabSheet *page);
};
