/*
 * Gives the flat button its search glyph when it is built.
 */
#include "BtnPesquisa.h"

#include "Glyphs.h"

TBtnPesquisa::TBtnPesquisa(TComponent *AOwner) : TButtonFlat(AOwner)
{
    SetGlyph(Glyphs::Pesquisar(), 2);
}
