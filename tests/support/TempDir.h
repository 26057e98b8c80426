#pragma once
// A temporary folder for one test, removed afterwards.
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

class TempDir {
public:
    TempDir() { dir_.setAutoRemove(true); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// Copies the template database built from db/ into dir and returns its path.
QString copyTemplateDatabase(const QString& dir, const QString& name = QStringLiteral("Data.fdb"));

} // namespace testing_support
