// The customer and saved-orders screens in Qt Quick Test, on the real order and lists.
#include "tests/screens/screenssetup.h"
#include "tests/support/qmltestsupport.h"

int main(int argc, char** argv)
{
    ScreensSetup setup;
    return QmlTestSupport::runQuickTests(argc, argv, "screens_qml", nullptr, &setup);
}
