// The price calculators, the measuring-device dialog and popup and the add-entry combo box,
// in Qt Quick Test.
#include "tests/calc/calcsetup.h"
#include "tests/support/qmltestsupport.h"

int main(int argc, char** argv)
{
    CalcSetup setup;
    return QmlTestSupport::runQuickTests(argc, argv, "calc", nullptr, &setup);
}
