#pragma once
// Saved orders as a busy retail account holds them, for the benchmarks that read many of them.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1Char>
#include <QString>

namespace BenchOrders {

// An order file of about 17 KB: a customer and enough items to make the size.
inline QByteArray orderFile(int i)
{
    QJsonArray items;
    for (int n = 0; n < 60; ++n) {
        items.append(QJsonObject{
            {"room", QStringLiteral("Room %1").arg(n % 7)},
            {"width", 600 + n},
            {"drop", 1200 + n},
            {"product", "Varlo Shutters"},
            {"range", "Classic"},
            {"color", "White"},
            {"notes", QStringLiteral("Item notes for the fitter %1").arg(n)},
            {"item_price", "120.00"},
            {"extras_price", "0.00"},
            {"data", QJsonObject{{"PanelConfig", "LR"}, {"TPost1", 300}}},
            {"options",
             QJsonArray{QJsonObject{{"group", "Louvre Size"}, {"description", "64mm"}}}}});
    }
    QJsonObject o{{"orderID", QStringLiteral("B%1").arg(i)},
                  {"custAddr", QStringLiteral("Mr Smith %1\n%1 High Street\nAB1 2CD").arg(i)},
                  {"custPhone", "01234 567 890"},
                  {"custEmail", QStringLiteral("smith%1@example.com").arg(i)},
                  {"apmnt",
                   QStringLiteral("2024-03-%1T%2:00:00")
                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                       .arg(8 + i % 10, 2, 10, QLatin1Char('0'))},
                  {"items", items}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}
