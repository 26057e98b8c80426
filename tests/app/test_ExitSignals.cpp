// The program told to end by a signal (SIGTERM as a desktop session sends it at
// logout, SIGINT, SIGHUP) ends as "Выход" ends it: run as a process of its own on
// a runtime folder of the test's own, it exits with status 0, says in its log why
// it ended, nothing reports a shut-down connection, and the database file is
// free at once for another process, with its rows as they were.
#include "tests/core/DataModuleFixture.h"
#include "platform/db/Services.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <unistd.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class ExitSignalTest : public DataModuleFixture {
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        rt = dir.file(QStringLiteral("runtime"));
        for (const char* sub : {"data", "log", "docs"})
            ASSERT_TRUE(QDir().mkpath(rt + QLatin1Char('/') + QLatin1String(sub)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARO_SOURCE_DIR "/db/Tessaro.ini"), rt + QStringLiteral("/Tessaro.ini")));
        dbPath = testing_support::copyTemplateDatabase(rt + QStringLiteral("/data"));
        // The dictionaries as the template database stores them: nothing to load.
        QFile dict(rt + QStringLiteral("/data/DictPack.xml"));
        ASSERT_TRUE(dict.open(QIODevice::WriteOnly));
        dict.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DictionaryPack schemaVersion=\"%1\"><Dicts/></DictionaryPack>")
                       .arg(kStoredVersion)
                       .toUtf8());
    }

    // The program copied into the runtime folder (its own folder counts) and started there.
    void start(QProcess& p, const QString& program, const QStringList& args = {})
    {
        const QString copy = rt + QLatin1Char('/') + QFileInfo(program).fileName();
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(program, copy));
        QFile::setPermissions(copy, QFile::permissions(program));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(rt);
        p.start(copy, args);
        ASSERT_TRUE(p.waitForStarted(60000));
    }

    // Whether the process holds the database file open (it is attached).
    bool holdsDatabase(qint64 pid) const
    {
        const QString target = QFileInfo(dbPath).canonicalFilePath();
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget() == target)
                return true;
        return false;
    }

    // Waits until the started program holds the database (it is attached); a
    // program that did not get there is ended.
    bool waitAttached(QProcess& p) const
    {
        bool attached = false;
        for (int i = 0; i < 6000 && !attached && p.state() == QProcess::Running; ++i) {
            attached = holdsDatabase(p.processId());
            if (!attached)
                p.waitForFinished(20);
        }
        if (!attached) {
            p.kill();
            p.waitForFinished(10000);
        }
        return attached;
    }

    QString logText() const
    {
        QString all;
        QDirIterator it(rt, {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                all += text::fromCp1251(f.readAll());
        }
        return all;
    }

    // Sends the signal, waits for the end (a generous limit only against a hang)
    // and checks what the end left.
    void signalAndCheck(QProcess& p, int signo, const char* name)
    {
        ASSERT_EQ(::kill(pid_t(p.processId()), signo), 0);
        const bool ended = p.waitForFinished(120000);
        if (!ended) {
            p.kill();
            p.waitForFinished(10000);
        }
        ASSERT_TRUE(ended) << "still running after the signal";
        const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("connection shutdown"), Qt::CaseInsensitive)) << errors.toStdString();
        EXPECT_TRUE(logText().contains(QStringLiteral("Завершение работы по сигналу %1").arg(QLatin1String(name))))
            << logText().toStdString();
        // Another process opens the database at once, and finds the rows as they were.
        EXPECT_EQ(rows(QStringLiteral("select count(*) from PASSPORTS")).value(0), QString::number(passports));
    }

    // Starts the program and waits for the word it prints (or its end); false when it never came.
    bool startAndWaitFor(QProcess& p, const QString& program, const QStringList& args, const char* word)
    {
        start(p, program, args);
        QByteArray out;
        for (int i = 0; i < 600 && !out.contains(word) && p.state() == QProcess::Running; ++i) {
            p.waitForReadyRead(200);
            out += p.readAllStandardOutput();
        }
        if (out.contains(word))
            return true;
        p.kill();
        p.waitForFinished(10000);
        ADD_FAILURE() << "never said " << word << ": " << QString::fromLocal8Bit(p.readAllStandardError()).toStdString();
        return false;
    }
    bool startAndWaitForWriting(QProcess& p, const QString& program, const QStringList& args)
    {
        return startAndWaitFor(p, program, args, "writing");
    }

    // The names of the files in a folder of the runtime (sorted).
    QStringList filesIn(const QString& sub) const
    {
        return QDir(rt + QLatin1Char('/') + sub).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // A whole backup of the runtime's database, made beside the program.
    QString backupOfTheDatabase()
    {
        const QString fbk = dir.file(QStringLiteral("whole.fbk"));
        db::Services svc;
        svc.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        svc.attach();
        svc.backup(dbPath, fbk, 0, false);
        svc.detach();
        return fbk;
    }

    QString rt;
    int passports = 0;
};

struct SignalCase {
    int signo;
    const char* name;
};
const SignalCase kSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

TEST_F(ExitSignalTest, EachSignalEndsTheProgramCleanly)
{
    passports = rows(QStringLiteral("select count(*) from PASSPORTS")).value(0).toInt();
    for (const auto& s : kSignals) {
        SCOPED_TRACE(s.name);
        QFile::remove(rt + QStringLiteral("/log/Tessaro.log"));
        QProcess p;
        start(p, QStringLiteral(TESSARO_PROGRAM));
        // Attached: the signal comes while the program starts up or runs.
        ASSERT_TRUE(waitAttached(p)) << QString::fromLocal8Bit(p.readAllStandardError()).toStdString();
        signalAndCheck(p, s.signo, s.name);
    }
}

TEST_F(ExitSignalTest, APassportWindowOpenIsClosedAndTheProgramEnds)
{
    exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (901, 'Организация', 1, 1)"));
    exec(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, PRESENT_DATE, SCHEMA_ID, "
                        "REG_PASP_HOLDER_ID) values (901, 901, 2013, '01.03.2013', 1, 3)"));
    passports = rows(QStringLiteral("select count(*) from PASSPORTS")).value(0).toInt();
    QProcess p;
    ASSERT_TRUE(startAndWaitFor(p, QStringLiteral(TESSARO_WITH_PASSPORT), {QStringLiteral("901")}, "opened"));
    signalAndCheck(p, SIGTERM, "SIGTERM");
    EXPECT_EQ(rows(QStringLiteral("select ORG_ID from PASSPORTS where PASSPORT_ID = 901")).value(0), QStringLiteral("901"));
}

// A new passport's window is open when the signal comes. The question that would
// let it go ("Паспорт не сохранён и будет удалён. Закрыть окно?") gets the
// cautious answer, No, and the program still ends: a new passport whose title
// was saved stays, with what was saved; one that holds nothing, or only text that
// was typed and never saved, goes, as a new passport closed without "Сохранить и
// выйти" goes.
TEST_F(ExitSignalTest, ANewPassportStaysWhenItHoldsWhatWasSavedAndGoesOtherwise)
{
    struct Case {
        const char* what;
        const char* mode;
        QString name;
        bool stays;
    };
    const Case cases[] = {
        {"nothing entered", "", QString(), false},
        {"a name typed, not saved", "typed", QStringLiteral("Школа 2"), false},
        {"a name saved", "saved", QStringLiteral("Школа 1"), true},
    };
    int org = 910;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++org;
        exec(QStringLiteral("insert into ORG (ORG_ID, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 1, 1)").arg(org));
        const int before = rows(QStringLiteral("select count(*) from PASSPORTS")).value(0).toInt();
        QProcess p;
        QStringList args{QStringLiteral("new"), QString::number(org)};
        if (!c.name.isEmpty())
            args << QLatin1String(c.mode) << c.name;
        ASSERT_TRUE(startAndWaitFor(p, QStringLiteral(TESSARO_WITH_PASSPORT), args, "opened"));
        passports = before + (c.stays ? 1 : 0);
        signalAndCheck(p, SIGTERM, "SIGTERM");
        EXPECT_EQ(rows(QStringLiteral("select count(*) from PASSPORTS where ORG_ID = %1").arg(org)).value(0),
                  c.stays ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(rows(QStringLiteral("select coalesce(ORG_NAME, '') from ORG where ORG_ID = %1").arg(org)).value(0),
                  c.stays ? c.name : QString());
    }
}

} // namespace

namespace {

// A signal while a backup started from the settings window is still writing
// (the result window has its lines up to the data of the first table): the
// program ends with status 0, and the backup folder holds no file, so the list
// of backups shows no backup that cannot be restored.
TEST_F(ExitSignalTest, ABackupCutByASignalLeavesNoFileInTheBackupFolder)
{
    passports = rows(QStringLiteral("select count(*) from PASSPORTS")).value(0).toInt();
    for (const auto& s : kSignals) {
        SCOPED_TRACE(s.name);
        QFile::remove(rt + QStringLiteral("/log/Tessaro.log"));
        for (const QString& name : filesIn(QStringLiteral("Backup")))
            QFile::remove(rt + QStringLiteral("/Backup/") + name);
        QProcess p;
        if (!startAndWaitForWriting(p, QStringLiteral(TESSARO_MAINTENANCE),
                                    {QStringLiteral("backup"), QStringLiteral("data for table")}))
            return;
        ASSERT_EQ(filesIn(QStringLiteral("Backup")).size(), 1) << "the service has begun its file";
        signalAndCheck(p, s.signo, s.name);
        EXPECT_EQ(filesIn(QStringLiteral("Backup")), QStringList());
    }
}

// A signal while a restore from the settings window is still writing the new
// database: the program ends with status 0, the database is the one it was
// (its row added after the backup is there), and beside it is no new file of
// the restore and no kept copy.
TEST_F(ExitSignalTest, ARestoreCutByASignalLeavesTheDatabaseAsItWas)
{
    const QString fbk = backupOfTheDatabase();
    exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (901, 'После копии', 1, 1)"));
    const QStringList before = filesIn(QStringLiteral("data"));
    passports = rows(QStringLiteral("select count(*) from PASSPORTS")).value(0).toInt();
    for (const auto& s : kSignals) {
        SCOPED_TRACE(s.name);
        QFile::remove(rt + QStringLiteral("/log/Tessaro.log"));
        QProcess p;
        if (!startAndWaitForWriting(p, QStringLiteral(TESSARO_MAINTENANCE),
                                    {QStringLiteral("restore"), fbk, QStringLiteral("data for table")}))
            return;
        ASSERT_EQ(filesIn(QStringLiteral("data")).filter(QStringLiteral("_new")).size(), 1)
            << "the restore has begun its new file";
        signalAndCheck(p, s.signo, s.name);
        EXPECT_EQ(filesIn(QStringLiteral("data")), before);
        EXPECT_EQ(rows(QStringLiteral("select ORG_NAME from ORG where ORG_ID = 901")), QStringList{QStringLiteral("После копии")});
    }
}

// The new file of a restore killed outright (SIGKILL leaves no chance to clean
// up) goes at the next start of the program, before any restore.
TEST_F(ExitSignalTest, TheNewFileOfAKilledRestoreGoesAtTheNextStart)
{
    const QString fbk = backupOfTheDatabase();
    const QStringList before = filesIn(QStringLiteral("data"));
    {
        QProcess p;
        if (!startAndWaitForWriting(p, QStringLiteral(TESSARO_MAINTENANCE),
                                    {QStringLiteral("restore"), fbk, QStringLiteral("data for table")}))
            return;
        p.kill();
        ASSERT_TRUE(p.waitForFinished(60000));
    }
    ASSERT_EQ(filesIn(QStringLiteral("data")).filter(QStringLiteral("_new")).size(), 1) << "the killed restore's file";

    passports = rows(QStringLiteral("select count(*) from PASSPORTS")).value(0).toInt();
    QProcess p;
    start(p, QStringLiteral(TESSARO_PROGRAM));
    ASSERT_TRUE(waitAttached(p)) << QString::fromLocal8Bit(p.readAllStandardError()).toStdString();
    EXPECT_EQ(filesIn(QStringLiteral("data")), before);
    signalAndCheck(p, SIGTERM, "SIGTERM");
}

} // namespace

namespace {

// The processes whose process group is pgid or whose command line names text.
QList<qint64> processesOf(qint64 pgid, const QString& text)
{
    QList<qint64> found;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid pgrp ...": the fields after the command's closing parenthesis.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        const QString command = QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' '));
        if ((fields.size() > 2 && fields[2].toLongLong() == pgid) || command.contains(text))
            found << pid;
    }
    return found;
}

// A signal while the private office converts a passport's report to PDF ends
// the program as any other signal does (status 0, within the guard's bound),
// and the helper and the office of that run end with it: no process of the
// program's process group is left, none on the run's office profile, and the
// profile folder is gone.
TEST_F(ExitSignalTest, ASignalDuringAReportExportEndsTheProgramAndItsOffice)
{
    const QString templates = rt + QStringLiteral("/TemplateReports");
    ASSERT_TRUE(QDir().mkpath(templates));
    for (const QString& name : QDir(QStringLiteral(TESSARO_SOURCE_DIR "/reports/templates")).entryList({QStringLiteral("*.fods")}))
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARO_SOURCE_DIR "/reports/templates/") + name, templates + QLatin1Char('/') + name));
    for (int id : {901, 902}) {
        exec(QStringLiteral("insert into ORG (ORG_ID, ORG_NAME, SCHEMA_ID, SOC_SYSTEM_ID) values (%1, 'Организация %1', 1, 1)").arg(id));
        exec(QStringLiteral("insert into PASSPORTS (PASSPORT_ID, ORG_ID, PRESENT_YEAR, PRESENT_DATE, SCHEMA_ID, "
                            "REG_PASP_HOLDER_ID) values (%1, %1, 2013, '01.03.2013', 1, 3)").arg(id));
    }
    passports = rows(QStringLiteral("select count(*) from PASSPORTS")).value(0).toInt();
    // The office's profile goes into the run's own temporary folder.
    const QString tmp = dir.file(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp);
    // A process group of its own, which the helper and the office join.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    const QString copy = rt + QStringLiteral("/tessaro_exporting");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARO_EXPORTING), copy));
    QFile::setPermissions(copy, QFile::permissions(QStringLiteral(TESSARO_EXPORTING)));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(rt);
    p.start(copy, {QStringLiteral("901:Организация 901"), QStringLiteral("902:Организация 902")});
    ASSERT_TRUE(p.waitForStarted(60000));
    const qint64 group = p.processId();
    const auto office = [&] {
        for (qint64 pid : processesOf(group, tmp)) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("soffice"))
                return true;
        }
        return false;
    };
    // Whatever happens, nothing of the run outlives the test.
    struct Sweep {
        qint64 group;
        ~Sweep() { ::kill(pid_t(-group), SIGKILL); }
    } sweep{group};

    // The first report built and its office running: the conversion is under way.
    QByteArray out;
    for (int i = 0; i < 1500 && !(out.contains("converting") && office()) && p.state() == QProcess::Running; ++i) {
        p.waitForReadyRead(200);
        out += p.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("converting") && office())
        << out.toStdString() << QString::fromLocal8Bit(p.readAllStandardError()).toStdString();
    signalAndCheck(p, SIGTERM, "SIGTERM");
    EXPECT_EQ(processesOf(group, tmp), QList<qint64>());
    EXPECT_EQ(QDir(tmp).entryList({QStringLiteral("tessaro-office-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
}

} // namespace
