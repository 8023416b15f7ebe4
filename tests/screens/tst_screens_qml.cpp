// The customer and saved-orders screens in Qt Quick Test, on the real order and lists.
#include "tests/screens/screenssetup.h"

#include <QtQuickTest>

int main(int argc, char** argv)
{
    ScreensSetup setup;
    return quick_test_main_with_setup(argc, argv, "screens_qml", nullptr, &setup);
}
