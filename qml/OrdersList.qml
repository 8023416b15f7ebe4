import QtQuick 2.15

// Stands in for the saved-orders screen until it is built.
Item {
    signal openCustomerPage()
    signal posting()
    signal endPosting()

    function refresh(postNow) {
    }
}
