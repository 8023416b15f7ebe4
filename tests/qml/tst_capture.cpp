// The capture screen and its field rules, in Qt Quick Test.
#include "tests/qml/capturesetup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(capture, CaptureSetup)
