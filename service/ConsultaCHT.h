#pragma once

#include "TFiltro.h"

class TClientDataSet;
class TSocketConnection;

// The CHT query call, the one entry both screens use: the filter dialog's
// confirmation and the query screen's verify command.
namespace ConsultaCHT {

// Where the call goes: the connection and the result set of the module's
// query screen. The screen sets them once both exist and clears them before
// they go; a call with none set raises.
void SetTarget(TSocketConnection *connection, TClientDataSet *resultSet);
// Clears the target if it is still this result set's.
void ClearTarget(const TClientDataSet *resultSet);

// Sends the five fields of `filtro`, by reference, to GetConsultaCHT on the
// target's server object, checks the reply and loads the returned packet
// into the target's result set, with the busy animation on meanwhile. Any
// failure stops the animation and goes on unchanged.
void Executa(TFiltro &filtro);

} // namespace ConsultaCHT
