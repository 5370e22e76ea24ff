#ifndef KELVANE_PROGPATH_PROGPATHUNIT_H
#define KELVANE_PROGPATH_PROGPATHUNIT_H

// The program location unit: TProgpath and what it is built on.
#include "progpath/Progpath.h"

#endif
