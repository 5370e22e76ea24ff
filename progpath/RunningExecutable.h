#pragma once

#include <string>

// Full path of the running executable; empty when the system does not say.
std::string RunningExecutablePath();
