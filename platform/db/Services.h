#pragma once
// The services manager of the embedded engine ("service_mgr") or of a server
// ("host:service_mgr", "host/port:service_mgr").
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {

class Services : public QObject {
    Q_OBJECT
public:
    explicit Services(QObject* parent = nullptr);
    ~Services() override; // detaches

    void setServer(const QString& host); // empty: the embedded engine; "host" or "host/port"
    QString server() const;
    void setCredentials(const QString& user, const QString& password);
    void attach();   // throws EngineError; does nothing when attached
    void detach();
    bool attached() const;

    // Brings the database (path on the service's machine) online now; returns
    // when the service has finished.
    void bringOnline(const QString& database);

    // Output of a verbose service, line by line (validation, backup, restore later).
    std::function<void(const QString& line)> onOutput;

private:
    // Starts one action (a service parameter block built by the caller) and waits
    // for its end, handing each output line to onOutput.
    void run(const QByteArray& spb);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
