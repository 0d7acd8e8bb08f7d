#pragma once

// The dataset unit: fields, datasets and data sources.
#include "DataSet.h"
#include "DataSource.h"
#include "Field.h"
