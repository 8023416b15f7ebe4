// The registration screen in Qt Quick Test, with a recording cloud object.
#include "tests/screens/registersetup.h"
#include "tests/support/qmltestsupport.h"

int main(int argc, char** argv)
{
    RegisterSetup setup;
    return QmlTestSupport::runQuickTests(argc, argv, "qml_register", nullptr, &setup);
}
