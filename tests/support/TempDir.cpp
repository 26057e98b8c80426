/*
 * Gives each test its own writable copy of the template database, placed in the given folder.
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace testing_support {

QString copyTemplateDatabase(const QString& dir, const QString& name)
{
    const QString target = QDir(dir).filePath(name);
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(TESSARO_TEMPLATE_DB), target))
        throw std::runtime_error("cannot copy the template database");
    // Gives owner and group read and write access so the test can change the copy.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    return target;
}

} // namespace testing_support
