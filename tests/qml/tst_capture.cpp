// The capture screen and its field rules, in Qt Quick Test.
#include "tests/qml/capturesetup.h"
#include "tests/support/qmltestsupport.h"

int main(int argc, char** argv)
{
    CaptureSetup setup;
    return QmlTestSupport::runQuickTests(argc, argv, "capture", nullptr, &setup);
}
