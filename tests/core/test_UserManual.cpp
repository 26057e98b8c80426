// The user manual behind "Справка → Содержание": laying out the runtime folder
// (scripts/layout.sh, which the run command calls) produces docs/Руководство_пользователя.doc
// from its source with the office; the office reads it back with every chapter and its
// pictures inside. Without an office the layout says so and goes on.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

struct LayoutRun {
    int exitCode = -1;
    QString errors;
};

// Lays out the runtime into dir; the build folder is an empty one, so no program is copied.
LayoutRun layOut(const testing_support::TempDir& tmp, const QString& office, bool setOffice)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSARO_RUNTIME_DIR"), tmp.file(QStringLiteral("runtime")));
    env.insert(QStringLiteral("TESSARO_BUILD_DIR"), tmp.file(QStringLiteral("no-build")));
    if (setOffice)
        env.insert(QStringLiteral("TESSARO_OFFICE"), office);
    else
        env.remove(QStringLiteral("TESSARO_OFFICE"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), {QStringLiteral(TESSARO_SOURCE_DIR "/scripts/layout.sh")});
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(UserManual, TheLayoutWritesAWord97ManualThatTheOfficeReadsBackWithEveryChapter)
{
    testing_support::TempDir tmp;
    const QString manual = tmp.file(QStringLiteral("runtime/docs/Руководство_пользователя.doc"));

    // No office: the layout says so, lays out the rest and succeeds.
    LayoutRun bare = layOut(tmp, QString(), true);
    EXPECT_EQ(bare.exitCode, 0) << bare.errors.toStdString();
    EXPECT_TRUE(bare.errors.contains(QStringLiteral("is not installed"))) << bare.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(manual));
    EXPECT_TRUE(QFileInfo::exists(tmp.file(QStringLiteral("runtime/docs/HotKey.htm"))));
    EXPECT_TRUE(QFileInfo::exists(tmp.file(QStringLiteral("runtime/data/Data.fdb"))));
    EXPECT_TRUE(QFileInfo(tmp.file(QStringLiteral("runtime/export"))).isDir()); // where the report dialogs start
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("runtime/docs/manual"))));

    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the manual can be neither written nor read back";

    LayoutRun run = layOut(tmp, QString(), false);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_TRUE(QFileInfo::exists(manual)) << run.errors.toStdString();
    const QByteArray doc = readAll(manual);
    // Word 97 is an OLE compound file; the pictures travel inside it, not as links.
    EXPECT_TRUE(doc.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
    EXPECT_FALSE(doc.contains("INCLUDEPICTURE"));
    EXPECT_FALSE(run.errors.contains(QStringLiteral("picture"))) << run.errors.toStdString();

    // Read back by the office on a private profile.
    QDir(tmp.path()).mkpath(QStringLiteral("check"));
    ASSERT_TRUE(QFile::copy(manual, tmp.file(QStringLiteral("check/manual.doc"))));
    QProcess back;
    back.start(office, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(tmp.file(QStringLiteral("profile"))).toString(),
                        QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"),
                        tmp.file(QStringLiteral("check")), tmp.file(QStringLiteral("check/manual.doc"))});
    back.waitForFinished(-1);
    const QString text = QString::fromUtf8(readAll(tmp.file(QStringLiteral("check/manual.txt"))));
    ASSERT_FALSE(text.isEmpty()) << back.readAllStandardError().toStdString();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const char* chapter :
         {"1. Назначение программы", "2. Запуск программы и вход", "3. Главное окно и список паспортов",
          "4. Работа с паспортом", "5. Разделы паспорта", "6. Карточка организации", "7. Справочники",
          "8. Обмен паспортами", "9. Отчеты в форматах XLS и PDF",
          "10. Настройки, обслуживание базы данных и пользователи", "11. Функциональные клавиши",
          "12. Если что-то пошло не так"}) {
        const QString heading = QString::fromUtf8(chapter);
        // A heading stands on a line of its own (the table of contents indents its entries).
        EXPECT_TRUE(lines.contains(heading) || lines.contains(heading + QLatin1Char('\r'))) << chapter;
    }

    // Laid out again without a change of the source: the manual is left as it is.
    const QDateTime written = QFileInfo(manual).lastModified();
    LayoutRun again = layOut(tmp, QStringLiteral("/nonexistent/soffice"), true);
    EXPECT_EQ(again.exitCode, 0) << again.errors.toStdString();
    EXPECT_FALSE(again.errors.contains(QStringLiteral("manual"))) << again.errors.toStdString();
    EXPECT_EQ(QFileInfo(manual).lastModified(), written);
}

// The manual's chapter on the start and the login says what the login window
// does now: a wrong name or password and a disconnected database keep the window,
// and so does any refusal of the server, whose own message is shown; only a
// failure without the server's word ends the program.
TEST(UserManual, TheLoginChapterSaysWhatTheLoginWindowDoes)
{
    QString page = QString::fromUtf8(readAll(QStringLiteral(TESSARO_SOURCE_DIR "/docs/manual/Руководство_пользователя.html")));
    ASSERT_FALSE(page.isEmpty());
    const qsizetype from = page.indexOf(QStringLiteral("<h2>2."));
    const qsizetype to = page.indexOf(QStringLiteral("<h2>3."));
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from);
    QString chapter = page.mid(from, to - from);
    chapter.replace(QStringLiteral("&laquo;"), QStringLiteral("«")).replace(QStringLiteral("&raquo;"), QStringLiteral("»"));
    chapter.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    chapter = chapter.simplified();
    for (const char* said : {"в его заголовке появляется «Неправильное имя пользователя/пароль!»",
                             "«База данных отключена от сервера!», и окно входа остается открытым",
                             "окно входа тоже остается открытым: программа показывает сообщение сервера",
                             "Каждая ошибка входа записывается в журнал",
                             "Кнопка «Отмена» (Esc) завершает работу программы"})
        EXPECT_TRUE(chapter.contains(QString::fromUtf8(said))) << said;
    // What the window no longer does: end the program on any other error of the connection.
    EXPECT_FALSE(chapter.contains(QStringLiteral("При любой другой ошибке подключения")));
}

} // namespace
