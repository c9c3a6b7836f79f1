#pragma once
// The money type lives in the data layer, which reads it from stored values.
#include "platform/db/Currency.h"
