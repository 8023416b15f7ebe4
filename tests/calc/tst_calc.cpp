// The price calculators, the measuring-device dialog and popup and the add-entry combo box,
// in Qt Quick Test.
#include "tests/calc/calcsetup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(calc, CalcSetup)
