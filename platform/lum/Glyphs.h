#pragma once

#include <QPixmap>

// The library's button pictures, drawn rather than stored. Each is a strip of
// two images side by side, the normal one first, then the disabled one in
// greys, on the olive ground that buttons treat as transparent.
namespace Glyphs {

QPixmap Filtro();      // a red funnel holding yellow sheets
QPixmap Verificar();   // two turning arrows
QPixmap Visualizar();  // a magnifier over a sheet
QPixmap Imprimir();    // a printer
QPixmap Ajuda();       // a question mark
QPixmap Fechar();      // an open door
QPixmap Confirmar();   // a green tick
QPixmap Cancelar();    // a red cross
QPixmap Pesquisar();   // a hand pointing at a list

// The date edit's button: a calendar leaf showing 12 in dark red above a
// black downward arrow, on silver grey; one 16 by 16 image.
QPixmap Calendario();

// The olive ground, red 128, green 128, blue 0.
QColor Ground();

} // namespace Glyphs
