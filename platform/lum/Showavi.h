#pragma once

class TForm;

// The busy animation shown over a form while a remote call runs.
namespace Showavi {

// Which animation; each kind has its own caption.
enum TShowAvi { avAguarde = 0, avGravando = 3, avImprimindo = 5, avConsultando = 6 };

class BusyIndicator
{
public:
    virtual ~BusyIndicator() = default;
    virtual void Start(TForm *over, TShowAvi kind) = 0;
    virtual void Stop() = 0;
};

// Tests put a recorder here; nullptr restores the animated overlay.
void SetBusyIndicator(BusyIndicator *indicator);

void ActiveShowAvi(TForm *form, TShowAvi kind);
void DeactiveShowAvi();

} // namespace Showavi
