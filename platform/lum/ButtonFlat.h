#pragma once

#include "Buttons.h"

// The library's flat glyph tool button.
class TButtonFlat : public TSpeedButton
{
public:
    explicit TButtonFlat(TComponent *AOwner) : TSpeedButton(AOwner) { SetFlat(true); }
};
