// Runs the warning watch's own test files, each of which must fail the run.
#include "tests/support/qmltestsupport.h"

#include <QObject>
#include <QQmlEngine>

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) { QmlTestSupport::publishWatch(engine); }
};

int main(int argc, char** argv)
{
    Setup setup;
    return QmlTestSupport::runQuickTests(argc, argv, "warning_watch", nullptr, &setup);
}

#include "tst_warning_watch.moc"
