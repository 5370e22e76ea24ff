#pragma once

// The program location unit: TProgpath and what it is built on.
#include "progpath/Progpath.h"
