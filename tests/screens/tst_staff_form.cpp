// The staff screen in Qt Quick Test, on the real manager and stores.
#include "tests/screens/staffsetup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(staff_form, StaffSetup)
