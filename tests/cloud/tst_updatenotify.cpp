// The update notice in Qt Quick Test, over a scripted download manager, the real settings store
// and recording platform fakes.
#include "app/startup.h"
#include "foundation/appsettings.h"
#include "foundation/utils.h"
#include "tests/support/qmltestsupport.h"
#include "tests/support/recordingplatformservices.h"
#include "tests/support/testsupport.h"

#include <QQmlAbstractUrlInterceptor>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStringList>
#include <QUrl>
#include <QtQml>
#include <QtQuickTest>

// Stands in for the real manager under its QML name: records what the notice hands it and
// emits its signals when the test asks.
class FakeDownloadManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString rate READ rate NOTIFY rateChanged)
    Q_PROPERTY(double prog READ prog NOTIFY progChanged)
    Q_PROPERTY(QString expectedSha256 READ expectedSha256 WRITE set_expectedSha256 NOTIFY
                   expectedSha256Changed)
    Q_PROPERTY(QString newsUrl READ newsUrl CONSTANT)
    // Each append as "<url> <expectedSha256 at that moment>".
    Q_PROPERTY(QStringList appended READ appended NOTIFY appendedChanged)
public:
    explicit FakeDownloadManager(QObject* parent = nullptr) : QObject(parent) {}

    QString rate() const { return m_rate; }
    double prog() const { return m_prog; }
    QString expectedSha256() const { return m_sha; }
    void set_expectedSha256(const QString& sha)
    {
        // An equal value emits nothing, as a QML binding expects of a property's change signal.
        if (m_sha == sha)
            return;
        m_sha = sha;
        emit expectedSha256Changed(m_sha);
    }
    QString newsUrl() const { return scriptedNewsUrl; }
    QStringList appended() const { return m_appended; }

    // Downloads nothing; it notes the URL with the hash set at that moment, which exposes the
    // order of the two steps. With hash "ab", appending "u" records "u ab"; if the hash is set
    // only afterwards, the entry stays "u " with nothing after the space.
    Q_INVOKABLE void append(const QUrl& url)
    {
        m_appended << url.toString() + QLatin1Char(' ') + m_sha;
        emit appendedChanged();
    }
    // Both values are stored before either signal goes out, so a handler of rateChanged already
    // reads the new prog. The signals are emitted even when nothing differs.
    Q_INVOKABLE void report(const QString& rate, double prog)
    {
        m_rate = rate;
        m_prog = prog;
        emit rateChanged(m_rate);
        emit progChanged(m_prog);
    }
    Q_INVOKABLE void emitFinished() { emit finished(); }
    Q_INVOKABLE void emitError(const QString& text) { emit errorMessage(text); }
    Q_INVOKABLE void emitShutdown() { emit shutdown(); }

    // Static because QML creates the manager itself and the test has no instance to configure
    // beforehand. newsUrl is CONSTANT, so bindings are not told of a change: set this before the
    // notice is created.
    static QString scriptedNewsUrl;

signals:
    void rateChanged(QString rate);
    void progChanged(double prog);
    void expectedSha256Changed(QString expectedSha256);
    void appendedChanged();
    void finished();
    void errorMessage(QString error);
    void shutdown();

private:
    QString m_rate;
    double m_prog = 0;
    QString m_sha;
    QStringList m_appended;
};

QString FakeDownloadManager::scriptedNewsUrl;

// The form factor and operating system the notice asks about, set by each test.
class FakePlatform : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool touchScreen MEMBER m_touch NOTIFY changed)
    Q_PROPERTY(QString os MEMBER m_os NOTIFY changed)
signals:
    // Serves both properties. The setter that moc generates for a MEMBER property emits it when
    // the value written differs.
    void changed();

private:
    bool m_touch = false;
    QString m_os = QStringLiteral("linux");
};

// Published as "testTools".
class TestTools : public QObject
{
    Q_OBJECT
public:
    // Keeps a reference to the services, so they have to outlive this object.
    explicit TestTools(RecordingPlatformServices& services) : m_services(services) {}
    // Flattens each recorded pair to one string, its two parts joined by a space, so that QML can
    // compare the calls as a plain list.
    Q_INVOKABLE QStringList serviceCalls() const
    {
        QStringList out;
        for (const auto& c : m_services.calls)
            out << c.first + QLatin1Char(' ') + c.second;
        return out;
    }
    // Brings back a known start between tests: no recorded calls, an empty settings store and the
    // given news URL. It does not touch a manager that already exists, so create the notice after
    // calling it.
    Q_INVOKABLE void reset(const QString& newsUrl)
    {
        m_services.calls.clear();
        // Empties the whole store, not only the keys of the notice; staticSettings and
        // localSettings both point at it.
        Utils::settings->clear();
        FakeDownloadManager::scriptedNewsUrl = newsUrl;
    }

private:
    RecordingPlatformServices& m_services;
};

// Swaps the web panel for the stub that keeps its initialUrl.
class WebPanelStub : public QQmlAbstractUrlInterceptor
{
public:
    // Redirects just the one exact URL to a file in the source tree, found through VLO_SOURCE_DIR;
    // other URLs load as they are.
    QUrl intercept(const QUrl& url, DataType type) override
    {
        Q_UNUSED(type)
        if (url == QUrl(QStringLiteral("qrc:/qml/comps/WebPanel.qml")))
            return QUrl::fromLocalFile(qEnvironmentVariable("VLO_SOURCE_DIR")
                                       + QStringLiteral("/tests/app/qml/stubs/WebPanel.qml"));
        return url;
    }
};

// Prepares the QML environment for Qt Quick Test, which calls the two slots by name: the first
// once the application object exists, the second when an engine is ready and before the test's QML
// is loaded. Renaming a slot would silently stop it from being called.
class Setup : public QObject
{
    Q_OBJECT
public:
    // m_tools takes a reference to m_services, which is declared first and so is already
    // constructed.
    Setup() : m_tools(m_services) {}

public slots:
    void applicationAvailable()
    {
        // Names the resource collections explicitly, because the linker can drop their
        // registration when they come from a static library.
        Q_INIT_RESOURCE(resources);
        Q_INIT_RESOURCE(fonts);
        // Has to be chosen before the first window is created. Software rendering lets the test
        // run without a GPU.
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        TestSupport::initApplicationFolders();
        // Registered after the real types: the latest registration of a name is the one found.
        registerQmlTypes();
        qmlRegisterType<FakeDownloadManager>("VeskOrder", 1, 0, "DownloadManager");
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->setUrlInterceptor(&m_stub);
        QQmlContext* ctx = engine->rootContext();
        // Both names lead to the same store here, so a value written through one is read back
        // through the other.
        ctx->setContextProperty(QStringLiteral("staticSettings"), Utils::settings);
        ctx->setContextProperty(QStringLiteral("localSettings"), Utils::settings);
        // Fixed values, so the outcome does not shift when the application's own version changes.
        ctx->setContextProperty(QStringLiteral("vlo_ver"), 10707);
        ctx->setContextProperty(QStringLiteral("vlo_version"), QStringLiteral("1.7.7"));
        ctx->setContextProperty(QStringLiteral("platform"), &m_platform);
        ctx->setContextProperty(QStringLiteral("platformServices"), &m_services);
        ctx->setContextProperty(QStringLiteral("testTools"), &m_tools);
        QmlTestSupport::publishWatch(engine);
    }

private:
    FakePlatform m_platform;
    RecordingPlatformServices m_services;
    TestTools m_tools;
    WebPanelStub m_stub;
};

int main(int argc, char** argv)
{
    // Lives on the stack of main() for the whole run, because the engine holds bare pointers to
    // the fakes and the interceptor inside it.
    Setup setup;
    return QmlTestSupport::runQuickTests(argc, argv, "update_notify", nullptr, &setup);
}

#include "tst_updatenotify.moc"
