#pragma once
// Process-wide flags that page drawing reads and the upper layers set.

// A copy of the lock of the document last loaded or toggled.
extern bool g_bTuneLocked;
// Whether page drawing shows the margins (the user's setting).
extern bool g_bShowMargins;
