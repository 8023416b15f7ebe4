/*
 * Hands the command line and the main window's QML to the shared start-up.
 */
#include "app/startup.h"

int main(int argc, char* argv[])
{
    return runApplication(argc, argv, QUrl(QStringLiteral("qrc:/main.qml")));
}
