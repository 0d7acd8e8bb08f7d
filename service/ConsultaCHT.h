#pragma once

#include "TFiltro.h"

class TClientDataSet;
class TSocketConnection;

namespace ConsultaCHT {

// The CHT query call: sends the five fields of `filtro`, by reference, to
// GetConsultaCHT on the connection's server object, checks the reply and
// loads the returned packet into `resultSet`, with the busy animation on
// meanwhile. Any failure stops the animation and goes on unchanged.
void Executa(TSocketConnection &connection, TClientDataSet &resultSet, TFiltro &filtro);

} // namespace ConsultaCHT
