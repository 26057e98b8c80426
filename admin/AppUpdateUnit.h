#pragma once
// The update check: asks the update server for its descriptor (INI text, section
// "Tessaro": Version, Message, FileLink, MsgLink), compares its version with the
// program's own and, when the server's is newer, shows the message with the
// change list in TUpdateMsgForm. The result text goes to UpdateMessage (and the
// descriptor's values to ServerVersion and FileLink), which the main window shows.
//
// The requests run in the user-interface thread in a local event loop that
// takes no user input, each bounded in time and size, so a silent or endless
// server cannot hold the start-up.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// How the program's version stands against the server's.
enum class VersionOrder { Newer, UpToDate, Failed };

// Compares dotted versions part by part as whole numbers; a missing part counts
// as 0 ("1.2" equals "1.2.0.0"). A part that is not a whole number, or an empty
// version, cannot be compared (Failed).
VersionOrder CompareVersions(const QString& program, const QString& server);

class TAppUpdate : public QObject {
    Q_OBJECT
public:
    explicit TAppUpdate(QObject* parent = nullptr);
    ~TAppUpdate() override;

    QNetworkAccessManager* HTTPClient;

    // The program's own version; the executable's file version unless set.
    QString ProgramVersion;
    // Bounds of one request: this long without data, or this long in all, or a
    // body above the size, ends it as a failure.
    int IdleTimeoutMs = 10000;
    int TotalTimeoutMs = 30000;
    qint64 MaxDescriptorBytes = 64 * 1024;
    qint64 MaxChangeListBytes = 4 * 1024 * 1024;

    // Runs the check when the settings ask for it at start.
    void DataModuleCreate();
    // The check; the result in UpdateMessage, ServerVersion and FileLink. Never throws.
    void CheckUpdate();
    // Opens FileLink in the desktop's browser; only http and https addresses. Failures are ignored.
    void OpenFileLink();

    // The answer to one GET.
    struct Fetched {
        enum Kind { Body, HttpStatus, Failure } kind = Failure;
        int status = 0;   // the HTTP status (HttpStatus; 407 also for a refused proxy login)
        QByteArray body;  // Body
        QUrl location;    // HttpStatus: the Location header resolved against the request
        QString error;    // Failure: the message
    };
    Fetched Get(const QUrl& url, qint64 maxBytes);

private:
    void UseProxySettings();
    void ShowNewVersion(const QByteArray& descriptor);

    bool pragmaNoCache_ = false;
};

// The update checker of the run (null when the start-up has not made one).
extern TAppUpdate* AppUpdate;

// The result texts.
extern const QString UpToDateMessage;         // "Вы используете актуальную версию"
extern const QString ProxyAuthMessage;        // "Необходима аутентификация на прокси-сервере!"
extern const QString CannotCheckMessage;      // "Невозможно проверить наличие обновлений"
extern const QString ChangeListMissingSuffix; // " Список изменений недоступен"
