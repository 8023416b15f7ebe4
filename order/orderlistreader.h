#pragma once

#include <QByteArray>
#include <QJsonDocument>

class QFile;

// Reads what the saved-order lists show of an order file: every member but "items", which is
// most of a file. The items are checked and counted but not built. A file it cannot read so
// (binary JSON, an odd layout, anything it is unsure of) goes through the full parse, so the
// result, and every refusal, is what Utils::readOrderDocument gives without "items".
namespace OrderListReader {

QJsonDocument read(QFile& file, QString* refusal = nullptr);
// The same for bytes already read; false in `fast` when it took the full parse.
QJsonDocument fromBytes(const QByteArray& data, QString* refusal = nullptr, bool* fast = nullptr);

}
