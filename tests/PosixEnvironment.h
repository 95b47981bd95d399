// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// setenv and unsetenv, which the tests use to give the process its own environment, on Windows
// too, where the C library calls the one function _putenv_s (an empty value removes the variable).
#include <cstdlib>

#if defined(_WIN32)
inline int setenv (const char* name, const char* value, int overwrite)
{
    if (! overwrite && std::getenv (name) != nullptr)
        return 0;

    return _putenv_s (name, value);
}

inline int unsetenv (const char* name)
{
    return _putenv_s (name, "");
}
#endif
