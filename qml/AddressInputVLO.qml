import QtQuick 2.15

// Stands in for the customer screen until it is built.
Item {
    signal finished()
    signal tradeChanged()
    signal capture()
}
