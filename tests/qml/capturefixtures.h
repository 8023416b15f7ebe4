#pragma once

#include <QJsonObject>
#include <QString>

namespace CaptureFixtures {

// The order of tests/fixtures/capture/orders that holds an item of every kind.
inline const char* const orderID = "240601-1CP-1";

// Copies the fixture catalogue, with the capture screen's tables over it, into a data folder.
void copyCatalogue(const QString& dataFolder);
// Copies a fixture order into the orders folder; false when it is missing.
bool copyOrder(const QString& orderID);
// An order file in the orders folder, or a fixture order, as JSON.
QJsonObject savedOrder(const QString& orderID);
QJsonObject fixtureOrder(const QString& orderID);

}
