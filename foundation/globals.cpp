/*
 * Defines the shared context pointer, null until other code sets it.
 */
#include "foundation/globals.h"

QQmlContext* context_p = nullptr;
