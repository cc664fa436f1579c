#pragma once
// SimpleIni as installed: its template bodies sit behind SI_IMPLEMENTATION.
// The text is GBK bytes, used unconverted, so the native build needs no
// Unicode converter.
#ifndef SI_IMPLEMENTATION
#define SI_IMPLEMENTATION
#endif
#ifndef _WIN32
#define SI_NO_CONVERSION
#endif
#include <SimpleIni.h>
