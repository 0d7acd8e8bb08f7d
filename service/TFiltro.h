#pragma once

#include "AnsiString.h"
#include "TDateTime.h"

// The five parameters of the CHT query, in call order. "T" in a list
// parameter means all.
struct TFiltro
{
    AnsiString Clientes;
    AnsiString Funcionarios;
    AnsiString Situacao;
    TDateTime DtCHTInicial;
    TDateTime DtCHTFinal;
};
