#pragma once

#include <QUuid>

// A random (version 4) UUID. Listings make one per file, so this draws from the
// fast process-wide generator rather than the kernel's entropy source per call.
QUuid makeUuid();
