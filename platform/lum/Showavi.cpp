/*
 * Forwards the start and stop of the busy animation to the current indicator, which is held by
 * pointer and not deleted here, so a replacement must outlive its use.
 */
#include "Showavi.h"

#include "BusyOverlay.h"

namespace Showavi {
namespace {
BusyOverlayIndicator overlayIndicator;
BusyIndicator *current = &overlayIndicator;
} // namespace

void SetBusyIndicator(BusyIndicator *indicator)
{
    current = indicator ? indicator : &overlayIndicator;
}

void ActiveShowAvi(TForm *form, TShowAvi kind)
{
    current->Start(form, kind);
}

void DeactiveShowAvi()
{
    current->Stop();
}
} // namespace Showavi
