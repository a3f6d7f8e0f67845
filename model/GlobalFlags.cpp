/*
 * Defines the two process-wide flags; both start false.
 */
#include "model/GlobalFlags.h"

bool g_bTuneLocked = false;
bool g_bShowMargins = false;
