#pragma once
// The services manager of the embedded engine ("service_mgr") or of a server
// ("host:service_mgr").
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
    ~Services() override;

    void setServer(const QString& host); // empty: the embedded engine
    void setCredentials(const QString& user, const QString& password);
    void attach();   // throws EngineError
    void detach();
    bool attached() const;

    // Brings the database (path on the service's machine) online now.
    void bringOnline(const QString& database);

    // Output of a verbose service, line by line (validation, backup, restore later).
    std::function<void(const QString& line)> onOutput;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
