#ifndef KELVANE_PROGPATH_RUNNINGEXECUTABLE_H
#define KELVANE_PROGPATH_RUNNINGEXECUTABLE_H

#include <string>

// Full path of the running executable; empty when the system does not say.
std::string RunningExecutablePath();

#endif
