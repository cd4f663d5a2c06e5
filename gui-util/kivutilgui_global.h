/*
 * Exports marked classes when building the library and imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(KIVUTILGUI_LIBRARY)
#define KIVUTILGUI_EXPORT Q_DECL_EXPORT
#else
#define KIVUTILGUI_EXPORT Q_DECL_IMPORT
#endif
