/*
 * Puts fixture tables and orders where the program looks for them, and reads orders back as JSON
 * so tests can compare what was saved with what was supplied.
 */
#include "tests/qml/capturefixtures.h"

#include "foundation/utils.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QJsonDocument>

namespace CaptureFixtures {

void copyCatalogue(const QString& dataFolder)
{
    // The order matters: the capture tables are copied second so that they lie over the general
    // ones. A failure ends the process.
    if (!TestSupport::copyFixture(QStringLiteral("catalogue"), dataFolder)
        || !TestSupport::copyFixture(QStringLiteral("capture/catalogue"), dataFolder))
        qFatal("cannot copy the fixture catalogue");
    QFile::remove(dataFolder + QStringLiteral("/README.md"));
}

bool copyOrder(const QString& orderID)
{
    const QString path = Utils::ordersFolder + orderID;
    // Clears away an order saved by an earlier test before the fixture is copied in.
    QFile::remove(path);
    if (!TestSupport::copyFixture(QStringLiteral("capture/orders/") + orderID, path))
        return false;
    // A copy can inherit read-only permissions, and the order must be writable to be saved again.
    return QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

QJsonObject savedOrder(const QString& orderID)
{
    // Missing or invalid JSON gives an empty object, not an error.
    return QJsonDocument::fromJson(TestSupport::readFile(Utils::ordersFolder + orderID)).object();
}

QJsonObject fixtureOrder(const QString& orderID)
{
    return QJsonDocument::fromJson(TestSupport::readFile(TestSupport::fixture(
                                       QStringLiteral("capture/orders/") + orderID)))
        .object();
}

}
