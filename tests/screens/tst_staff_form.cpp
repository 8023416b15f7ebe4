// The staff screen in Qt Quick Test, on the real manager and stores.
#include "tests/screens/staffsetup.h"
#include "tests/support/qmltestsupport.h"

int main(int argc, char** argv)
{
    StaffSetup setup;
    return QmlTestSupport::runQuickTests(argc, argv, "staff_form", nullptr, &setup);
}
