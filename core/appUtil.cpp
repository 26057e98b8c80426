/*
 * Shared services of the program: the settings held as globals and read from or written to the INI
 * file, a log renamed aside at each start and written through one process-wide TLogger, validation
 * patterns anchored at the very end of the text, taxpayer-number and phone helpers, guarded folder
 * clearing, posting of key presses, grid-cell painting, and X keyboard-layout queries. The log and
 * folder guards compare against DbFile, LogFile and the settings file, so they reflect whatever
 * LoadConfig last set. The log and ClearDir both work from an opened descriptor that refuses a
 * final link, so the object checked is the one written or emptied. Without Xlib the layout
 * functions do nothing.
 */
#include "core/appUtil.h"

#include "platform/ini/IniFile.h"
#include "platform/text/FileRead.h"
#include "platform/text/Cp1251.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QSysInfo>
#include <QTime>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef TESSARO_VERSION
// Without a build-supplied version, GetFileVersion returns an empty text even for the program's
// own file.
#define TESSARO_VERSION ""
#endif

// The QString is stored as well as the narrow what() text.
AppError::AppError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

// ---- Settings ----------------------------------------------------------------

const QString IniFileName = QStringLiteral("./Tessaro.ini");

// Settings globals filled by LoadConfig; until it runs the texts are empty and the numbers zero.
QString LogFile, Server, DbFile, LoadDictDataFile, TmpDir, BkpDir, OutSchemaFile, OutXmlFile, OutPackFile,
    ReportViewerType, UpdateServURI, UpdateServProxyURI, UpdateServProxyUser, UpdateServProxyPass, DbAdminPass,
    UpdateServCryptPhrase, ExchangePass;
int SchemaId = 0, SocSystemId = 0, FontInc = 0, PresentYear = 0, OrgId = 0, PassportId = 0, OOScale = 0,
    DefaultOOScale = 0, UpdateServPort = 0, UpdateServProxyPort = 0;
bool UpdateServCheck = false, UpdateServIsProxy = false, UpdateServProxyBaseAuth = false;
QString UserName, Password;
QVariant DictFindResult;
int TerritoryId = -1, AddressId = -1;

QString ProgramPath()
{
    // Computed once, on the first call: /proc/self/exe gives the real binary even when it was
    // started through a link; applicationFilePath is tried only when an application object already
    // exists, otherwise an empty result stays for the whole run.
    static const QString path = [] {
        QString p = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        if (p.isEmpty() && QCoreApplication::instance())
            p = QCoreApplication::applicationFilePath();
        return p;
    }();
    return path;
}

QString ProgramDir()
{
    return QFileInfo(ProgramPath()).absolutePath();
}

namespace {

QString missingSettingsMessage()
{
    return QStringLiteral("Не найден файл настроек (") + IniFileName + QStringLiteral(")!!!");
}

// A settings name that is missing says so in the program's words; one that is
// there but is no regular file (a folder, a pipe, a device) says what it is.
void checkSettingsFile(const QString& verb)
{
    // IniFileName is relative, so the settings are looked for in the current folder, not beside
    // the program.
    const QFileInfo fi(IniFileName);
    if (!fi.exists())
        throw AppError(missingSettingsMessage());
    // The verb ("не прочитан" or "не записан") tells a failed read from a failed write in the
    // message.
    if (!fi.isFile())
        throw AppError(QStringLiteral("Файл настроек %1: ").arg(verb)
                       + FileReadRefusal(text::FileReadError(text::FileReadError::Kind::NotAFile, IniFileName, QString()))
                       + QLatin1Char('.'));
}

// The program's path with its extension changed to ".log".
QString defaultLogFile()
{
    const QFileInfo fi(ProgramPath());
    QString name = fi.fileName();
    // Only the part after the last dot is dropped: "prog.bin" gives prog.log in the same folder,
    // and a name without a dot just gets ".log" appended.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return fi.absolutePath() + u'/' + name + QStringLiteral(".log");
}

QString defaultDbFile()
{
    return ProgramDir() + QStringLiteral("/data/Data.fdb");
}

} // namespace

QString FileReadRefusal(const text::FileReadError& e)
{
    // ReadFailed, and any kind not listed, fall through to the generic read-error text after the
    // switch.
    switch (e.kind()) {
    case text::FileReadError::Kind::CannotOpen:
        return QStringLiteral("файл \"%1\" не найден или недоступен").arg(e.path());
    case text::FileReadError::Kind::NotAFile:
        return QStringLiteral("\"%1\" — это не файл, а устройство, канал или папка").arg(e.path());
    case text::FileReadError::Kind::TooLarge:
        return QStringLiteral("файл \"%1\" слишком большой").arg(e.path());
    case text::FileReadError::Kind::ReadFailed:
        break;
    }
    return QStringLiteral("ошибка чтения файла \"%1\"").arg(e.path());
}

void LoadConfig()
{
    // Existence and kind are checked first, so a missing file gets the program's own message
    // rather than the reader's.
    checkSettingsFile(QStringLiteral("не прочитан"));
    // The settings file is read whole at every key: one that is refused (too
    // large, no regular file) stops here with a word on why.
    try {
        // The content read here is thrown away: the call only tests size and readability before
        // IniFile parses the file.
        text::ReadWholeFile(IniFileName, ini::MaxIniFileBytes);
    } catch (const text::FileReadError& e) {
        throw AppError(QStringLiteral("Файл настроек не прочитан: ") + FileReadRefusal(e) + QLatin1Char('.'));
    }
    const ini::IniFile ini(IniFileName);
    const QString log = QStringLiteral("Log"), dict = QStringLiteral("Dict"), data = QStringLiteral("Data"),
                  common = QStringLiteral("Common"), passport = QStringLiteral("Passport"),
                  upd = QStringLiteral("UpdateSrv");

    // Each key takes its default when absent; relative defaults such as "./Temp" are not resolved
    // here but later (TmpDir by ResolveTmpDir).
    LogFile = ini.readString(log, QStringLiteral("LogFile"), defaultLogFile());
    Server = ini.readString(dict, QStringLiteral("Server"), QString());
    DbFile = ini.readString(dict, QStringLiteral("DbFile"), defaultDbFile());
    LoadDictDataFile = ini.readString(dict, QStringLiteral("LoadDictDataFile"), QString());
    TmpDir = ini.readString(data, QStringLiteral("TmpDir"), QStringLiteral("./Temp"));
    BkpDir = ini.readString(data, QStringLiteral("BkpDir"), QStringLiteral("./Backup"));
    OutSchemaFile = ini.readString(data, QStringLiteral("OutSchemaFile"), QStringLiteral("./templates/passport.xsd"));
    OutXmlFile = ini.readString(data, QStringLiteral("OutXmlFile"), QStringLiteral("./out/export.xml"));
    OutPackFile = ini.readString(data, QStringLiteral("OutPackFile"), QStringLiteral("./out/export.vx"));
    SchemaId = ini.readInteger(common, QStringLiteral("SchemaId"), 6805);
    SocSystemId = ini.readInteger(common, QStringLiteral("SocSystemId"), -1);
    FontInc = ini.readInteger(common, QStringLiteral("FontInc"), 0);
    // The default is last year; any value below 2012, from the file or the default, is raised to
    // 2012.
    PresentYear = ini.readInteger(common, QStringLiteral("PresentYear"), QDate::currentDate().year() - 1);
    if (PresentYear < 2012)
        PresentYear = 2012;
    OrgId = ini.readInteger(passport, QStringLiteral("OrgId"), -1);
    PassportId = ini.readInteger(passport, QStringLiteral("OrgId"), -1);
    ReportViewerType = ini.readString(common, QStringLiteral("ReportViewerType"), QStringLiteral("MS Excel"));
    OOScale = ini.readInteger(common, QStringLiteral("OOScale"), 100);
    // Fixed at 100 whatever the file holds.
    DefaultOOScale = 100;
    // A DbFile key that is present but empty would override the default, so the default is put
    // back.
    if (DbFile.isEmpty())
        DbFile = defaultDbFile();
    UpdateServCheck = ini.readBool(upd, QStringLiteral("UpdateServCheck"), false);
    UpdateServURI = ini.readString(upd, QStringLiteral("UpdateServURI"), QString());
    UpdateServPort = ini.readInteger(upd, QStringLiteral("UpdateServPort"), 80);
    UpdateServIsProxy = ini.readBool(upd, QStringLiteral("UpdateServIsProxy"), false);
    UpdateServProxyURI = ini.readString(upd, QStringLiteral("UpdateServProxyURI"), QString());
    UpdateServProxyPort = ini.readInteger(upd, QStringLiteral("UpdateServProxyPort"), 8080);
    UpdateServProxyBaseAuth = ini.readBool(upd, QStringLiteral("UpdateServProxyBaseAuth"), false);
    UpdateServProxyUser = ini.readString(upd, QStringLiteral("UpdateServProxyUser"), QString());
    UpdateServProxyPass = ini.readString(upd, QStringLiteral("UpdateServProxyPass"), QString());
    DbAdminPass = ini.readString(dict, QStringLiteral("DbAdminPass"), QStringLiteral("plumbwick"));
    UpdateServCryptPhrase = ini.readString(upd, QStringLiteral("UpdateServCryptPhrase"), QStringLiteral("qR!&@tZ7^"));
    ExchangePass = ini.readString(data, QStringLiteral("ExchangePass"), QStringLiteral("Kw719Ve#3"));
}

void SaveConfig()
{
    // checkSettingsFile refuses a missing file, so settings are written only into an existing
    // regular file, never into a new one.
    checkSettingsFile(QStringLiteral("не записан"));
    ini::IniFile ini(IniFileName);
    const QString common = QStringLiteral("Common"), upd = QStringLiteral("UpdateSrv"), data = QStringLiteral("Data");
    // Only these keys are written back; the Dict section, the output file paths and OOScale are
    // never saved here.
    try {
        ini.writeInteger(common, QStringLiteral("SchemaId"), SchemaId);
        ini.writeInteger(common, QStringLiteral("SocSystemId"), SocSystemId);
        ini.writeInteger(common, QStringLiteral("PresentYear"), PresentYear);
        ini.writeString(common, QStringLiteral("ReportViewerType"), ReportViewerType);
        ini.writeInteger(common, QStringLiteral("FontInc"), FontInc);
        ini.writeInteger(QStringLiteral("Passport"), QStringLiteral("OrgId"), OrgId);
        ini.writeString(QStringLiteral("Log"), QStringLiteral("LogFile"), LogFile);
        ini.writeString(data, QStringLiteral("TmpDir"), TmpDir);
        ini.writeString(data, QStringLiteral("BkpDir"), BkpDir);
        ini.writeBool(upd, QStringLiteral("UpdateServCheck"), UpdateServCheck);
        ini.writeString(upd, QStringLiteral("UpdateServURI"), UpdateServURI);
        ini.writeInteger(upd, QStringLiteral("UpdateServPort"), UpdateServPort);
        ini.writeBool(upd, QStringLiteral("UpdateServIsProxy"), UpdateServIsProxy);
        ini.writeString(upd, QStringLiteral("UpdateServProxyURI"), UpdateServProxyURI);
        ini.writeInteger(upd, QStringLiteral("UpdateServProxyPort"), UpdateServProxyPort);
        ini.writeBool(upd, QStringLiteral("UpdateServProxyBaseAuth"), UpdateServProxyBaseAuth);
        ini.writeString(upd, QStringLiteral("UpdateServProxyUser"), UpdateServProxyUser);
        ini.writeString(upd, QStringLiteral("UpdateServProxyPass"), UpdateServProxyPass);
    } catch (const ini::IniError& e) {
        // The IniError detail goes to the log while the user gets one message naming the file;
        // keys after the failing one are not attempted.
        WriteLog(e.message());
        throw AppError(QStringLiteral("Не удалось записать файл настроек %1: файл недоступен для записи или на диске "
                                      "нет места. Настройки не сохранены.")
                           .arg(IniFileName));
    }
}

// ---- Log ---------------------------------------------------------------------

namespace {

// The single logger, created by the first Instance call; AccessInstance(2) only forgets the
// pointer and deletes nothing.
TLogger* loggerInstance = nullptr;

// Packed DOS date and time: date in the high word (years since 1980, month,
// day), time in the low word (hours, minutes, seconds / 2); 0 outside 1980..2107.
qint32 dosDateTime(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (!d.isValid() || d.year() < 1980 || d.year() > 2107)
        return 0;
    // The time half in numbers: 14 h 30 min 58 s packs to (14<<11)|(30<<5)|29 = 29661, the seconds
    // losing their lowest bit.
    const quint32 date = quint32((d.year() - 1980) << 9 | d.month() << 5 | d.day());
    const quint32 time = quint32(t.hour() << 11 | t.minute() << 5 | t.second() / 2);
    return qint32(date << 16 | time);
}

// The locale's long time format without its time-zone part.
QString logTimeFormat(const QLocale& locale)
{
    // Drops the "t" letters (time zone) and the blanks before them: "HH:mm:ss t" becomes
    // "HH:mm:ss".
    static const QRegularExpression zone(QStringLiteral("\\s*t+"));
    return locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
}

} // namespace

TLogger::TLogger() = default;

TLogger::~TLogger()
{
    // stream_ is the QFile made in OpenLog; it was given its descriptor with AutoCloseHandle, so
    // deleting it also closes the descriptor.
    delete stream_;
}

// Request 0 reads the pointer, 1 creates the logger on first use, 2 clears the pointer without
// deleting; any other value throws.
TLogger* TLogger::AccessInstance(int request)
{
    switch (request) {
    case 0:
        break;
    case 1:
        if (!loggerInstance)
            loggerInstance = new TLogger;
        break;
    case 2:
        loggerInstance = nullptr;
        break;
    default:
        throw AppError(QStringLiteral("Illegal request %1 in AccessInstance").arg(request));
    }
    return loggerInstance;
}

TLogger* TLogger::Instance()
{
    return AccessInstance(1);
}

QString TLogger::RotatedName(const QString& fileName)
{
    const QFileInfo fi(fileName);
    // A log "a.log" becomes "<n>_a.log" in the same folder, where n is the packed DOS stamp of its
    // last change written in decimal, or 0 outside 1980..2107.
    return fi.path() + u'/' + QString::number(dosDateTime(fi.lastModified())) + u'_' + fi.fileName();
}

namespace {
QString unusableLogReason(const QString& file);
}

void TLogger::OpenLog()
{
    const auto rotate = [](const QString& file) {
        if (QFileInfo(file).isFile())
            QFile::rename(file, RotatedName(file)); // a failure leaves the old log to be appended to
    };
    // Appends to the file, creating it when missing; never through a symbolic link
    // and never into anything but a plain file.
    const auto openLog = [this](const QString& file) {
        // O_NOFOLLOW makes the open fail on a final link; O_CREAT with mode 0644 creates a missing
        // log.
        const int fd = ::open(QFile::encodeName(file).constData(),
                              O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        struct stat st;
        auto f = std::make_unique<QFile>();
        // fstat looks at the object actually opened, so a pipe or device named as the log is
        // refused; on any failure the descriptor is closed here and the unique_ptr deletes the
        // unopened QFile.
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
            || !f->open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return false;
        }
        // Ownership passes to the logger, which deletes the file in its destructor.
        stream_ = f.release();
        return true;
    };
    // A log naming the database, the settings file, the program or a link is not
    // moved aside nor written: it counts as a place that cannot be written.
    if (unusableLogReason(LogFile).isEmpty()) {
        // Each run starts a new log; the previous one is kept under its rotated name.
        rotate(LogFile);
        if (openLog(LogFile))
            return;
    }
    // The configured place cannot be written: the log folder beside the program.
    QDir(ProgramDir()).mkdir(QStringLiteral("log"));
    // LogFile is changed globally, so a later SaveConfig writes this fallback path into the
    // settings.
    LogFile = ProgramDir() + QStringLiteral("/log/Tessaro.log");
    // When the fallback is refused too, or fails to open, stream_ stays null: Log then calls
    // OpenLog again at every line and drops the line.
    if (!unusableLogReason(LogFile).isEmpty())
        return;
    rotate(LogFile); // keep the previous run's log here too
    openLog(LogFile);
}

void TLogger::Log(const QString& text)
{
    if (!stream_)
        OpenLog();
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(QDate::currentDate(), QLocale::ShortFormat);
    // The locale's long format without its zone keeps the seconds in each entry.
    const QString time = locale.toString(QTime::currentTime(), logTimeFormat(locale));
    QString message = text;
    // Line breaks are flattened so that each entry stays on one line of the log.
    message.replace(u'\n', u' ');
    message.remove(u'\r');
    // The file was opened unbuffered and is flushed as well, so each line reaches the file as soon
    // as it is logged.
    const QByteArray line = text::toCp1251(QString(date + u' ' + time + QStringLiteral(" : ") + message)) + '\n';
    if (stream_) {
        stream_->write(line);
        stream_->flush();
    }
}

// Set during static initialisation, before main; WriteLog still falls back to Instance for calls
// made from another file's initialisers before this one has run.
TLogger* Logger = TLogger::Instance();

void WriteLog(const QString& text)
{
    if (TLogger* l = Logger ? Logger : TLogger::Instance())
        l->Log(text);
}

// ---- Validation patterns -----------------------------------------------------

namespace {

// The expression with every "$" outside a character class turned into "\z"
// (the very end of the text): PCRE's "$" would also match before a final line feed.
QString endOnly(const QString& expression)
{
    // Example: "^[0-9$]+$" becomes "^[0-9$]+\z": the "$" inside the class stays, and an escaped
    // "\$" passes through because a backslash and the character after it are copied as a pair.
    QString out;
    bool inClass = false;
    for (qsizetype i = 0; i < expression.size(); ++i) {
        const QChar c = expression[i];
        if (c == u'\\' && i + 1 < expression.size()) {
            out += c;
            out += expression[++i];
        } else if (inClass) {
            out += c;
            if (c == u']')
                inClass = false;
        } else if (c == u'[') {
            out += c;
            inClass = true;
            // A "]" right after "[" or "[^" belongs to the class.
            if (i + 1 < expression.size() && expression[i + 1] == u'^')
                out += expression[++i];
            if (i + 1 < expression.size() && expression[i + 1] == u']')
                out += expression[++i];
        } else if (c == u'$') {
            out += QStringLiteral("\\z");
        } else {
            out += c;
        }
    }
    return out;
}

QRegularExpression pattern(const QString& expression)
{
    // "." matches line breaks as well, as in the original engine's default mode.
    return QRegularExpression(endOnly(expression), QRegularExpression::DotMatchesEverythingOption);
}

// The separator of the dates the user types. The program's dates are
// dd.mm.yyyy whatever the system locale (the C locale's short form has a blank
// there, others a slash): what the check accepts must be what the store reads.
QString localeDateSeparator()
{
    return QStringLiteral(".");
}

QString localeDateExpression()
{
    // escape makes the separator literal, so "." matches only a point, not any character.
    const QString sep = QRegularExpression::escape(localeDateSeparator());
    return QStringLiteral("^(([0][1-9])|([1][0-9])|([2][0-9])|([3][0-1]))") + sep
           + QStringLiteral("(([0][1-9])|([1][0-2]))") + sep + QStringLiteral("[0-9][0-9][0-9][0-9]$");
}

} // namespace

// The optional outer group lets the empty text match; the inner "^" adds nothing, since without
// the multiline option it holds only at the start of the text anyway.
QRegularExpression IntegerRegex = pattern(QStringLiteral("^(^[0-9]{1,15})?$"));
// One to fifteen digits, then optionally a point or comma with exactly one digit; the OptDecimal
// forms below also accept the separator with no digit after it, as in "12,".
QRegularExpression Decimal1Regex = pattern(QStringLiteral("^((^[0-9]{1,15})+([\\.,]([0-9]){1,1})?)?$"));
QRegularExpression Decimal2Regex = pattern(QStringLiteral("^((^[0-9]{1,15})+([\\.,]([0-9]){1,2})?)?$"));
QRegularExpression Decimal3Regex = pattern(QStringLiteral("^((^[0-9]{1,15})+([\\.,]([0-9]){1,3})?)?$"));
QRegularExpression LocaleDateRegex = pattern(localeDateExpression());
QRegularExpression DateRegex = pattern(QStringLiteral(
    "^(([0][1-9])|([1][0-9])|([2][0-9])|([3][0-1]))\\.(([0][1-9])|([1][0-2]))\\.[0-9][0-9][0-9][0-9]$"));
QRegularExpression InnRegex = pattern(QStringLiteral("^([0-9]{10})+([0-9]{2})?$"));
QRegularExpression KppRegex = pattern(QStringLiteral("^(^[0-9]{9})?$"));
QRegularExpression SignedDecimal1Regex =
    pattern(QStringLiteral("^((^([-+])?[0-9]{1,15})+([\\.,]([0-9]){1,1})?)?$"));
// Digits, one or more points, 1 to 3 digits; written without nested repeats, which
// backtrack badly on long digit runs.
QRegularExpression PointDecimal3Regex = pattern(QStringLiteral("^[0-9]+\\.+[0-9]{1,3}$"));
QRegularExpression OptDecimal1Regex = pattern(QStringLiteral("^((^[0-9]{1,15})+([\\.,]([0-9]){0,1})?)?$"));
QRegularExpression OptDecimal2Regex = pattern(QStringLiteral("^((^[0-9]{1,15})+([\\.,]([0-9]){0,2})?)?$"));
QRegularExpression OptDecimal3Regex = pattern(QStringLiteral("^((^[0-9]{1,15})+([\\.,]([0-9]){0,3})?)?$"));
// There is no closing "$", so the match may stop before the end of the text, and FormatPhone uses
// only the matched part. It needs at least four digits in its last groups.
QRegularExpression PhoneRegex = pattern(QStringLiteral(
    "^(((8{0,1})([-\\s]{0,}))(\\(.+?\\)){0,1})([-.\\x20]{0,})(((\\d{1,3}[-\\x20]{0,1}?){3,4})([-\\d]{1})+)"));
QRegularExpression NonDigitRegex = pattern(QStringLiteral("\\D"));

bool MatchesPattern(const QRegularExpression& pattern, const QString& text)
{
    // A partial match counts: only patterns that end in "$" (turned into "\z") are tied to the end
    // of the text.
    return pattern.match(text).hasMatch();
}

const QString IntegerFormatMsg =
    QStringLiteral("Значение показателя не соотвествует формату\n\rцелого числа");
const QString Decimal1FormatMsg =
    QStringLiteral("Значение показателя не соотвествует формату\n\rцелого числа с одним знаком после запятой");
const QString Decimal2FormatMsg =
    QStringLiteral("Значение показателя не соотвествует формату\n\rцелого числа с 2 знаками после запятой");
const QColor RequiredColor(255, 220, 220);

// ---- Helpers -----------------------------------------------------------------

namespace {

// One digit character as a number; anything else fails as a text-to-integer
// conversion would.
int digitAt(const QString& number, qsizetype index)
{
    // An index past the end reports the empty text, as converting "" would.
    if (index >= number.size())
        throw AppError(QStringLiteral("'' is not a valid integer value"));
    const QChar c = number[index];
    if (c < u'0' || c > u'9')
        throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(c));
    return c.unicode() - u'0';
}

// Copy(s, index, count) with 1-based index; an index below 1 counts as 1.
QString copy(const QString& s, qsizetype index, qsizetype count)
{
    if (index < 1)
        index = 1;
    return s.mid(index - 1, count);
}

} // namespace

// Weighted sum of the first len-1 digits, taken modulo 11 and then modulo 10 (a sum of 54 gives
// 10, then 0). The weights come from the tail of the table: for len 10, digit i gets weights[1+i],
// so the first digit weighs 2; for len 12 it gets weights[i-1], starting at 3. len 1 gives 0.
int InnCheckDigit(int len, const QString& number)
{
    static const int weights[11] = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    if (len < 1 || len > 12)
        throw AppError(QStringLiteral("Invalid taxpayer number position %1").arg(len));
    int sum = 0;
    for (int i = 1; i <= len - 1; ++i)
        sum += digitAt(number, i - 1) * weights[11 - len + i];
    return sum % 11 % 10;
}

bool IsValidInn(const QString& number)
{
    // A 10-digit number checks its last digit; a 12-digit one checks digits 11 and 12, and the
    // second sum includes digit 11. Other lengths give false, but a non-digit in a checked
    // position throws AppError from digitAt instead of returning false.
    switch (number.size()) {
    case 10:
        return digitAt(number, 9) == InnCheckDigit(10, number);
    case 12:
        return digitAt(number, 10) == InnCheckDigit(11, number)
               && digitAt(number, 11) == InnCheckDigit(12, number);
    default:
        return false;
    }
}

QString FormatPhone(const QString& text)
{
    const QRegularExpressionMatch m = PhoneRegex.match(text);
    if (!m.hasMatch() || m.capturedLength(0) == 0)
        return QString();
    QString d = m.captured(0);
    d.remove(NonDigitRegex);
    const qsizetype l = d.size();
    // Keeps the last ten digits as +7(XXX)XXX-XX-XX, dropping a leading 8 or country code.
    // Example: 81234567890 (l = 11) takes positions 2–4 "123", 5–7 "456", 8–9 "78" and 10–11 "90".
    return QStringLiteral("+7(") + copy(d, l - 9, 3) + u')' + copy(d, l - 6, 3) + u'-' + copy(d, l - 3, 2) + u'-'
           + copy(d, l - 1, 2);
}

QString CleanFileName(const QString& text)
{
    // Characters are removed, not replaced: "a.b:c" becomes "abc", and the dot goes too, so
    // extensions are lost.
    static const char16_t table[] = {u'\\', u'/', u':', u'*', u'.', u'?', u'"', u'<', u'>', u'|', u';', u':'};
    QString result = text;
    for (const char16_t c : table)
        result.remove(QChar(c));
    return result;
}

namespace {

// The absolute path with symbolic links resolved as far as the path exists.
QString resolvedPath(const QString& path)
{
    QString rest;
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Walks up until some prefix exists, canonicalises it and puts the missing tail back. Example:
    // with /a a link to /b and /a/x/y missing, /a/x/y resolves to /b/x/y.
    for (;;) {
        const QString canonical = QFileInfo(current).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + u'/' + rest);
        const qsizetype slash = current.lastIndexOf(u'/');
        // Nothing but "/name" remains and even that does not exist: the path is returned cleaned
        // but unresolved.
        if (slash <= 0)
            return QDir::cleanPath(current + (rest.isEmpty() ? QString() : u'/' + rest));
        rest = rest.isEmpty() ? current.mid(slash + 1) : current.mid(slash + 1) + u'/' + rest;
        current = current.left(slash);
    }
}

// True when folder is path itself or one of its ancestors.
bool holds(const QString& folder, const QString& path)
{
    // The root holds every path; without this case "/" + "/" would match nothing.
    if (folder == QStringLiteral("/"))
        return true;
    return path == folder || path.startsWith(folder + u'/');
}

QString folderOf(const QString& file)
{
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

// Whether two paths name one file (the same path once resolved, or the same inode).
bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Comparing the inode also catches hard links; the result is false when either file cannot be
    // stat'ed.
    if (resolvedPath(a) == resolvedPath(b))
        return true;
    struct stat sa, sb;
    return stat(QFile::encodeName(a).constData(), &sa) == 0 && stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Why the file cannot be the log (it would be moved aside and written to), or empty.
QString unusableLogReason(const QString& file)
{
    if (file.trimmed().isEmpty())
        return QStringLiteral("пустой путь");
    // Tested first because sameFile would follow the link and compare its target instead.
    if (QFileInfo(file).isSymLink())
        return QStringLiteral("символическая ссылка");
    if (sameFile(file, DbFile))
        return QStringLiteral("файл базы данных");
    if (sameFile(file, IniFileName))
        return QStringLiteral("файл настроек");
    if (sameFile(file, ProgramPath()))
        return QStringLiteral("файл программы");
    return QString();
}

// The system's own folders: never cleared. The first ones with all they hold, the
// others only themselves (a work folder may lie below them).
QString systemFolderReason(const QString& target)
{
    // A target equal to an entry of folders is refused, but anything below one (such as /tmp/work)
    // is allowed unless it lies in one of the trees; /var/tmp/... is let through before the trees,
    // which would otherwise refuse it through /var.
    static const char* const trees[] = {"/bin", "/boot", "/dev", "/etc", "/lib", "/lib32", "/lib64", "/libx32",
                                        "/proc", "/run", "/sbin", "/sys", "/usr", "/var"};
    static const char* const folders[] = {"/home", "/media", "/mnt", "/opt", "/root", "/srv", "/tmp", "/var/tmp"};
    for (const char* f : folders)
        if (target == QLatin1String(f))
            return QStringLiteral("системная папка");
    if (target.startsWith(QLatin1String("/var/tmp/")))
        return QString();
    for (const char* t : trees)
        if (holds(QLatin1String(t), target))
            return QStringLiteral("системная папка");
    return QString();
}

// Why ClearDir refuses the resolved folder, or empty.
QString refusalOf(const QString& target)
{
    if (target == QStringLiteral("/"))
        return QStringLiteral("корневая папка");
    const QString system = systemFolderReason(target);
    if (!system.isEmpty())
        return system;
    const struct {
        QString path;
        const char* what;
    } guarded[] = {
        {QDir::homePath(), "домашняя папка"},
        {ProgramDir(), "папка программы"},
        {folderOf(DbFile), "папка базы данных"},
        {folderOf(IniFileName), "папка файла настроек"},
        {folderOf(LogFile), "папка журнала"},
    };
    // holds(target, guarded) refuses a target that is the guarded folder or any folder above it; a
    // folder below one is still allowed. Example: with the database in /data/db, clearing /data/db
    // or /data is refused, /data/db/tmp is not.
    for (const auto& g : guarded)
        if (!g.path.isEmpty() && holds(target, resolvedPath(g.path)))
            return QString::fromUtf8(g.what);
    return QString();
}

} // namespace

QString ResolvedPath(const QString& path)
{
    return resolvedPath(path);
}

QString ClearDirRefusal(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return QStringLiteral("пустой путь");
    return refusalOf(resolvedPath(folder));
}

namespace {

void processPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// Empties the open folder: entries are looked at without following links, so a
// link is removed as a link and its target stays untouched.
void clearOpenFolder(int fd)
{
    // fdopendir takes over fd and closedir closes it later; the close here covers only the case
    // where the handover failed.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    // All names are gathered before anything is removed, so removing entries during readdir cannot
    // skip or repeat any.
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    for (const std::string& name : names) {
        // Window events are handled at every entry, so the interface keeps repainting through a
        // long clear.
        processPendingEvents();
        struct stat st;
        // AT_SYMLINK_NOFOLLOW stats a link as itself, so it goes to the unlink branch and its
        // target is kept.
        if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW and O_DIRECTORY make the open fail if the entry was swapped for a link
            // since fstatat. Errors are ignored throughout: whatever cannot be removed simply
            // stays.
            const int sub = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0)
                clearOpenFolder(sub);
            unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(dirfd(dir), name.c_str(), 0);
        }
    }
    closedir(dir);
}

} // namespace

void ClearDir(const QString& folder)
{
    const auto refuse = [&](const QString& why) {
        TLogger::Instance()->Log(QStringLiteral("Папка \"%1\" не очищена: %2").arg(folder, why));
    };
    if (folder.trimmed().isEmpty())
        return refuse(QStringLiteral("пустой путь"));
    // The path is resolved once, by opening it; the checks look at the folder that
    // was opened and the clearing works from that handle, so a link swapped in
    // meanwhile leads nowhere else.
    const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return; // nothing to clear
    // The /proc/self/fd entry names the real path of the folder actually opened, already free of
    // links, which is why refusalOf is given it directly, without resolvedPath.
    const QString opened =
        QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
    const QString why = opened.isEmpty() ? QStringLiteral("путь не определён") : refusalOf(opened);
    if (!why.isEmpty()) {
        close(fd);
        return refuse(why);
    }
    clearOpenFolder(fd);
}

void PostKeyEx(QWidget* window, int key, Qt::KeyboardModifiers shift, bool extended)
{
    Q_UNUSED(extended); // Qt's key events carry no extended-key bit
    if (!window)
        return;
    // Only Shift, Alt and Control pass through; any other modifier bit is dropped.
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    QString text;
    if (!(mods & (Qt::AltModifier | Qt::ControlModifier))) {
        // Text goes with the key only when neither Alt nor Control is held: Key_A gives "a" alone
        // and "A" with Shift; other printable ASCII keys use their own code, whatever Shift says.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            text = QChar(key + (mods & Qt::ShiftModifier ? 0 : u'a' - u'A'));
        else if (key >= 0x20 && key <= 0x7E)
            text = QChar(key);
        else if (key == Qt::Key_Return || key == Qt::Key_Enter)
            text = QStringLiteral("\r");
        else if (key == Qt::Key_Tab)
            text = QStringLiteral("\t");
        else if (key == Qt::Key_Backspace)
            text = QStringLiteral("\b");
        else if (key == Qt::Key_Escape)
            text = QStringLiteral("\x1b");
    }
    // Both events are queued rather than sent, and processPendingEvents then delivers them before
    // returning, when an application object exists.
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, mods, text));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, mods, text));
    processPendingEvents();
}

QString GetComputerNameStr()
{
    // The host name is cut to 256 characters.
    return QSysInfo::machineHostName().left(256);
}

bool OpenDocument(QWidget* parent, const QString& fileName)
{
    if (ui::OpenUrl(QUrl::fromLocalFile(fileName)))
        return true;
    // On failure the path is logged and the user is shown where the file lies, so it can be opened
    // by hand.
    WriteLog(QStringLiteral("Не удалось открыть файл ") + fileName);
    ui::MessageBox(parent,
                   QStringLiteral("На компьютере не найдена программа, открывающая файлы этого вида.\n\r"
                                  "Файл находится здесь:\n\r")
                       + QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()),
                   QStringLiteral("Внимание!"), ui::MsgIcon::Warning, ui::MsgButtons::Ok);
    return false;
}

QString GetFileVersion(const QString& fileName)
{
    const QString file = QFileInfo(fileName).canonicalFilePath();
    // A version comes only for the program's own executable; any other file, or a missing one,
    // gives empty.
    if (file.isEmpty() || file != QFileInfo(ProgramPath()).canonicalFilePath())
        return QString();
    return QStringLiteral(TESSARO_VERSION);
}

// ---- Grid painting -----------------------------------------------------------

void DrawCellEdge(QPainter& painter, const QRect& rect, const QPalette& palette)
{
    // The edge lies one pixel outside the cell: dark on the bottom and right, light on the top and
    // left, the light lines stopping one pixel short so the dark ones own the corners.
    const QRect r = rect.adjusted(-1, -1, 1, 1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(palette.color(QPalette::Dark));
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
    painter.setPen(palette.color(QPalette::Light));
    painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    painter.restore();
}

void DrawCellText(QPainter& painter, const QRect& rect, const QString& text, Qt::Alignment alignment)
{
    // One pixel of inset at the top and left; the text stays on one line, centred vertically and
    // cut with an ellipsis on the right when too wide. Vertical bits in alignment are ignored.
    const QRect r = rect.adjusted(1, 1, 0, 0);
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment & Qt::AlignRight)
        horizontal = Qt::AlignRight;
    else if (alignment & Qt::AlignHCenter)
        horizontal = Qt::AlignHCenter;
    const int flags = int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine | Qt::TextExpandTabs;
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, r.width(), flags);
    painter.drawText(r, flags, shown);
}

void DrawTitleCell(QPainter& painter, const QRect& rect, const QString& text, Qt::Alignment alignment, int options,
                   FontStyles style, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font = painter.font();
    font.setBold(style.testFlag(FontStyle::Bold));
    font.setItalic(style.testFlag(FontStyle::Italic));
    font.setUnderline(style.testFlag(FontStyle::Underline));
    font.setStrikeOut(style.testFlag(FontStyle::StrikeOut));
    painter.setFont(font);
    painter.fillRect(rect, palette.color(QPalette::Button));
    painter.setPen(palette.color(QPalette::ButtonText));
    // With FlatTitleOption: a 1-pixel inset and no frame. Otherwise a 2-pixel inset, a black
    // rectangle reaching one pixel further left, right and down, and a bevel inside it.
    const bool flat = options & FlatTitleOption;
    DrawCellText(painter, flat ? rect.adjusted(1, 1, -1, -1) : rect.adjusted(2, 2, -2, -2), text, alignment);
    if (!flat) {
        const QRect frame = rect.adjusted(-1, 0, 1, 1);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        DrawCellEdge(painter, frame.adjusted(2, 2, -2, -2), palette);
    }
    painter.restore();
}

void DrawGridTitle(QPainter& painter, const QList<int>& visibleColumnWidths, const QRect& cell, const QString& text,
                   Qt::Alignment alignment, int options, FontStyles style, const QPalette& palette)
{
    // The title spans the visible columns from x 12, each column adding its width plus a 1-pixel
    // grid line. Example: widths 50 and 30 give 11 + 51 + 31 = 93, so the title covers x 12..92.
    int width = 11;
    for (const int w : visibleColumnWidths)
        width += w + 1;
    const QRect r(QPoint(12, cell.top()), QPoint(width - 1, cell.bottom()));
    DrawTitleCell(painter, r, text, alignment, options, style, palette);
}

// ---- Keyboard layout ---------------------------------------------------------

QStringList XkbGroupLayouts(const QString& symbols)
{
    // Symbol files that are options or the model, not layouts.
    static const QStringList notLayouts = {
        QStringLiteral("pc"),       QStringLiteral("inet"),     QStringLiteral("group"),  QStringLiteral("ctrl"),
        QStringLiteral("compose"),  QStringLiteral("level3"),   QStringLiteral("level5"), QStringLiteral("capslock"),
        QStringLiteral("altwin"),   QStringLiteral("terminate"), QStringLiteral("keypad"), QStringLiteral("kpdl"),
        QStringLiteral("nbsp"),     QStringLiteral("shift"),    QStringLiteral("srvr_ctrl"), QStringLiteral("eurosign"),
        QStringLiteral("rupeesign"), QStringLiteral("japan"),   QStringLiteral("korean"), QStringLiteral("typo"),
        QStringLiteral("lv3"),      QStringLiteral("lv5"),      QStringLiteral("caps"),   QStringLiteral("compat"),
    };
    QStringList groups;
    // Example: "pc+us+ru:2+inet(evdev)" gives ["us", "ru"]: pc and inet are skipped, us takes
    // group 0 and ru:2 group 1.
    for (const QString& token : symbols.split(u'+', Qt::SkipEmptyParts)) {
        QString name = token;
        int group = -1;
        const qsizetype colon = name.indexOf(u':');
        if (colon >= 0) {
            bool ok = false;
            // Group numbers in the string count from 1; ":0" or a non-number drops the token.
            group = name.mid(colon + 1).toInt(&ok) - 1;
            if (!ok || group < 0)
                continue;
            name.truncate(colon);
        }
        const qsizetype paren = name.indexOf(u'(');
        if (paren >= 0)
            name.truncate(paren);
        if (name.isEmpty() || notLayouts.contains(name))
            continue;
        if (group < 0) {
            // Example: "us+ru" yields only ["us"].
            if (!groups.isEmpty() && !groups.first().isEmpty())
                continue; // only the first layout goes without a group number
            group = 0;
        }
        while (groups.size() <= group)
            groups.append(QString());
        // The first name for a group wins; groups that no token names stay empty texts.
        if (groups[group].isEmpty())
            groups[group] = name;
    }
    return groups;
}

namespace {

bool onX11Platform()
{
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

int groupOf(const QStringList& layouts, const QString& part)
{
    // The first group whose name contains part is chosen; -1 leaves the layout as it is.
    for (qsizetype i = 0; i < layouts.size(); ++i)
        if (layouts[i].contains(part))
            return int(i);
    return -1;
}

QString layoutLabel(const QString& layout)
{
    if (layout.contains(QStringLiteral("ru")))
        return QStringLiteral("RU");
    if (layout.contains(QStringLiteral("us")))
        return QStringLiteral("EN");
    return QString();
}

// Implemented below with Xlib, or as no-ops without it.
bool xkbAvailable();
QString xkbSymbols();
void xkbLockGroup(int group);
int xkbCurrentGroup();
bool xkbCapsLock();

void selectLayout(const QString& part)
{
    // Outside X11, or without a display, the layout is left unchanged.
    if (!onX11Platform() || !xkbAvailable())
        return;
    const int group = groupOf(XkbGroupLayouts(xkbSymbols()), part);
    if (group >= 0)
        xkbLockGroup(group);
}

} // namespace

void SetRussianLayout()
{
    selectLayout(QStringLiteral("ru"));
}

void SetEnglishLayout()
{
    selectLayout(QStringLiteral("us"));
}

QString CurrentLayoutName()
{
    // Without X the answer is "EN"; with X, a group beyond the parsed list, or one that is neither
    // ru nor us, gives an empty text.
    if (!onX11Platform() || !xkbAvailable())
        return QStringLiteral("EN");
    const QStringList layouts = XkbGroupLayouts(xkbSymbols());
    const int group = xkbCurrentGroup();
    return group >= 0 && group < layouts.size() ? layoutLabel(layouts[group]) : QString();
}

bool IsCapsLockOn()
{
    return onX11Platform() && xkbAvailable() && xkbCapsLock();
}

// Xlib comes last: its macros (None, Bool, Status, KeyPress...) clash with Qt names.
#ifdef TESSARO_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

Display* xDisplay()
{
    // Opened once, on first use, and kept for the whole run; null when no display can be reached,
    // which xkbAvailable reports.
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

// Keeps Xlib's default handler, which ends the process, away from our requests.
class QuietXErrors {
public:
    // Installs the ignoring handler for the guard's lifetime and puts the previous one back; the
    // handler is process-wide, not per request.
    QuietXErrors() : previous_(XSetErrorHandler(&ignore)) {}
    ~QuietXErrors() { XSetErrorHandler(previous_); }

private:
    static int ignore(Display*, XErrorEvent*) { return 0; }
    XErrorHandler previous_;
};

bool xkbAvailable()
{
    return xDisplay() != nullptr;
}

QString xkbSymbols()
{
    Display* d = xDisplay();
    const QuietXErrors quiet;
    QString result;
    XkbDescPtr desc = XkbAllocKeyboard();
    if (!desc)
        return result;
    // The symbols name is an atom such as "pc+us+ru:2+inet(evdev)", which XkbGroupLayouts parses.
    if (XkbGetNames(d, XkbSymbolsNameMask, desc) == Success && desc->names && desc->names->symbols != None) {
        if (char* name = XGetAtomName(d, desc->names->symbols)) {
            result = QString::fromLatin1(name);
            XFree(name);
        }
    }
    // Frees the names read into desc together with it.
    XkbFreeKeyboard(desc, 0, True);
    return result;
}

void xkbLockGroup(int group)
{
    Display* d = xDisplay();
    const QuietXErrors quiet;
    XkbLockGroup(d, XkbUseCoreKbd, unsigned(group));
    // XSync sends the request and waits for it, so the group is switched before the caller goes
    // on, and any error comes back while the quiet handler is still in place.
    XSync(d, False);
}

int xkbCurrentGroup()
{
    const QuietXErrors quiet;
    XkbStateRec state;
    // -1 on failure, which CurrentLayoutName turns into an empty label.
    return XkbGetState(xDisplay(), XkbUseCoreKbd, &state) == Success ? int(state.group) : -1;
}

bool xkbCapsLock()
{
    const QuietXErrors quiet;
    XkbStateRec state;
    // LockMask among the locked modifiers is Caps Lock being on.
    return XkbGetState(xDisplay(), XkbUseCoreKbd, &state) == Success && (state.locked_mods & LockMask);
}

} // namespace
#else
namespace {
// Without Xlib no display is ever available, so the callers above always take their non-X paths.
bool xkbAvailable() { return false; }
QString xkbSymbols() { return QString(); }
void xkbLockGroup(int) {}
int xkbCurrentGroup() { return -1; }
bool xkbCapsLock() { return false; }
} // namespace
#endif
