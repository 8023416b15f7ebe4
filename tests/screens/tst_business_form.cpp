// The delivery-address page in Qt Quick Test, on the real address store and settings stores, with
// the supplier's FTP peer behind the fetch.
#include "app/startup.h"
#include "foundation/appsettings.h"
#include "foundation/deploymentconfig.h"
#include "foundation/globals.h"
#include "foundation/platform.h"
#include "foundation/utils.h"
#include "tests/admin/supplierfetchharness.h"
#include "tests/support/qmltestsupport.h"
#include "tests/support/testsupport.h"

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>

// Points the fetch at the supplier's peer and reads what the peer was asked.
class SupplierPeer : public QObject
{
    Q_OBJECT
public:
    SupplierPeer() : m_fixture(qEnvironmentVariable("VLO_BUSINESS_PEER")) {}

    Q_INVOKABLE bool running() const { return Peers::port(m_fixture) > 0; }

    // edi.cfg and the port for `how`: "good", "wrong password", "stopped" (a port whose listener
    // has closed) or "none" (no edi.cfg at all).
    Q_INVOKABLE void point(const QString& how)
    {
        int port = Peers::port(m_fixture);
        if (how == QLatin1String("stopped")) {
            QTcpServer gone;
            gone.listen(QHostAddress::LocalHost);
            port = gone.serverPort();
            gone.close();
        }
        Utils::settings->setValue(QStringLiteral("ftpPort_i"), port);
        const QString path = Utils::cfgFolder + QStringLiteral("/edi.cfg");
        QFile::remove(path);
        if (how == QLatin1String("none"))
            return;
        const QString password = how == QLatin1String("wrong password")
            ? QStringLiteral("p@ss%w:rd/y")
            : Peers::ftpPassword;
        // Each content differs in size from the last, so the INI cache cannot serve a stale one.
        static int written = 0;
        TestSupport::writeFile(path,
                               "; " + QByteArray(++written, '-')
                                   + "\nediAddress=127.0.0.1\nediUserName=edi\nediUserPass="
                                   + FetchHarness::encipheredPassword(password) + "\n");
    }

    // The address file of `account`, one [business, location, delivery name] per row.
    Q_INVOKABLE bool writeAddresses(const QString& account, const QVariantList& rows)
    {
        QStringList lines;
        for (const QVariant& row : rows) {
            const QStringList cells = row.toStringList();
            lines << SupplierFiles::addressRow(account, cells.value(0), cells.value(1),
                                               cells.value(2));
        }
        return FetchHarness::writeAddresses(m_fixture, account, lines);
    }

    // How often the peer was sent `command` for `path`.
    Q_INVOKABLE int commands(const QString& command, const QString& path) const
    {
        return FetchHarness::commands(m_fixture, command, path);
    }

    // Every command the peer was sent so far.
    Q_INVOKABLE int allCommands() const
    {
        return FetchHarness::logLines(m_fixture, QStringLiteral("commands.log")).size();
    }

private:
    QString m_fixture;
};

// Publishes the stores as start-up does, and the engine's context for every new manager.
class BusinessFormSetup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        Q_INIT_RESOURCE(resources);
        Q_INIT_RESOURCE(fonts);
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        TestSupport::initApplicationFolders();
        // The cipher key the peer's password is enciphered with in edi.cfg.
        const QString deployment = m_dir.filePath(QStringLiteral("deployment.ini"));
        TestSupport::writeFile(
            deployment, "[General]\ncipherKey=" + QByteArray::number(FetchHarness::testKey) + "\n");
        qputenv("VLO_DEPLOYMENT", deployment.toLocal8Bit());
        DeploymentConfig::reset();
        registerQmlTypes();
        m_platform = std::make_unique<Platform>();
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        context_p = engine->rootContext();
        context_p->setContextProperty(QStringLiteral("staticSettings"), Utils::settings);
        context_p->setContextProperty(QStringLiteral("localSettings"), Utils::settings);
        context_p->setContextProperty(QStringLiteral("iniSettings"), Utils::iniSettings);
        context_p->setContextProperty(QStringLiteral("cfgFolder"), Utils::cfgFolder);
        context_p->setContextProperty(QStringLiteral("platform"), m_platform.get());
        context_p->setContextProperty(QStringLiteral("supplierPeer"), &m_peer);
        QmlTestSupport::publishWatch(engine, QmlTestSupport::WarningScope::Qml);
    }

    void cleanupTestCase() { context_p = nullptr; }

private:
    QTemporaryDir m_dir;
    SupplierPeer m_peer;
    std::unique_ptr<Platform> m_platform;
};

int main(int argc, char** argv)
{
    BusinessFormSetup setup;
    return QmlTestSupport::runQuickTests(argc, argv, "business_form", nullptr, &setup);
}

#include "tst_business_form.moc"
