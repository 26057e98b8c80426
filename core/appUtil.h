#pragma once
// Shared utilities of the program: the settings, the log, the validation
// patterns and small helpers used by the cards and the section grids.
#include <QColor>
#include <QFlags>
#include <QList>
#include <QPalette>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <Qt>
#include <stdexcept>

class QFile;
class QPainter;
class QWidget;

// An error of the program itself (not of the database client); what() is the
// UTF-8 text of message().
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

namespace text {
class FileReadError;
}
// Why a file was not read whole, in the user's words: "файл больше ... байт",
// "это не обычный файл...", and so on (text::ReadWholeFile).
QString FileReadRefusal(const text::FileReadError& e);

// ---- Settings ----------------------------------------------------------------

// The settings file, relative to the working directory.
extern const QString IniFileName; // "./Tessaro.ini"

// The settings, one value per key of the settings file.
extern QString LogFile, Server, DbFile, LoadDictDataFile, TmpDir, BkpDir, OutSchemaFile, OutXmlFile, OutPackFile,
    ReportViewerType, UpdateServURI, UpdateServProxyURI, UpdateServProxyUser, UpdateServProxyPass, DbAdminPass,
    UpdateServCryptPhrase, ExchangePass;
extern int SchemaId, SocSystemId, FontInc, PresentYear, OrgId, PassportId, OOScale, DefaultOOScale, UpdateServPort,
    UpdateServProxyPort;
extern bool UpdateServCheck, UpdateServIsProxy, UpdateServProxyBaseAuth;

// The login's user name and password (empty for a local database file).
extern QString UserName, Password;

// Handed between windows: the value a classifier picker starts from and returns
// (unchanged when the user cancels), the territory chosen in the territory picker,
// and the address chosen or made in the address editor (-1: none).
extern QVariant DictFindResult;
extern int TerritoryId, AddressId;

// Reads every setting from the settings file; throws AppError
// "Не найден файл настроек (./Tessaro.ini)!!!" when it is missing (nothing changes then).
void LoadConfig();
// Writes the settings that the settings window edits, key by key; throws AppError
// when the file is missing (nothing is written) or cannot be written.
void SaveConfig();

// The running executable and its folder (no trailing "/").
QString ProgramPath();
QString ProgramDir();

// ---- Log ---------------------------------------------------------------------

// The one log of the process. The file is opened at the first line of a run;
// the previous log is kept beside it under "<packed DOS time>_<name>". A LogFile
// that cannot be written, or that names the database, the settings file, the
// program or a symbolic link, falls back to log/Tessaro.log beside the program.
class TLogger {
public:
    virtual ~TLogger();

    // 0: the instance (possibly null); 1: the instance, created when missing;
    // 2: forgets the instance without freeing it and returns null. Anything else
    // throws AppError "Illegal request %d in AccessInstance".
    static TLogger* AccessInstance(int request);
    static TLogger* Instance();

    // Appends one line: date, blank, time, " : ", the text with LF turned into a
    // blank and CR dropped. Never throws on file trouble.
    void Log(const QString& text);

    // The name under which OpenLog keeps an earlier log: its folder, the packed
    // DOS date and time of its modification as a signed 32-bit decimal, "_",
    // its file name.
    static QString RotatedName(const QString& fileName);

protected:
    TLogger();

private:
    void OpenLog();
    QFile* stream_ = nullptr;
};

// The logger instance; set at start.
extern TLogger* Logger;
// Writes one line to the log through Logger, or through the instance while the
// start-up has not set Logger yet.
void WriteLog(const QString& text);

// ---- Validation patterns -----------------------------------------------------
// Compiled from the program's expressions with every "$" taken as the very end
// of the text, so a trailing line feed is never accepted.

extern QRegularExpression IntegerRegex, Decimal1Regex, Decimal2Regex, Decimal3Regex, LocaleDateRegex, DateRegex,
    InnRegex, KppRegex, SignedDecimal1Regex, PointDecimal3Regex, OptDecimal1Regex, OptDecimal2Regex, OptDecimal3Regex,
    PhoneRegex, NonDigitRegex;

// True when the pattern finds a match in the text.
bool MatchesPattern(const QRegularExpression& pattern, const QString& text);

extern const QString IntegerFormatMsg, Decimal1FormatMsg, Decimal2FormatMsg;
// The colour of an empty required field.
extern const QColor RequiredColor;

// ---- Helpers -----------------------------------------------------------------

// The check digit for position len (10, 11 or 12) of a taxpayer number: digits
// 1 .. len-1 weighted and summed, modulo 11, modulo 10. Throws AppError on a
// non-digit, a number too short, or a len outside 1..12.
int InnCheckDigit(int len, const QString& number);
// 10 digits: the tenth is the check digit; 12 digits: the eleventh and twelfth
// are; any other length is not valid. Throws AppError on a non-digit.
bool IsValidInn(const QString& number);
// The phone number found in the text as "+7(ddd)ddd-dd-dd", or empty.
QString FormatPhone(const QString& text);
// The text without \ / : * . ? " < > | ;
QString CleanFileName(const QString& text);
// Deletes everything below the folder, never following a symbolic link; the
// folder itself stays and single failures are ignored. Refuses (logs a line and
// does nothing) an empty path, "/", the system's folders (/etc, /usr, /var, /boot,
// /home, /tmp itself...), the home folder, the program's folder, any folder above
// those, and any folder that holds the database file, the settings file or the
// log. The path is resolved once, by opening it; the checks and the clearing work
// from the folder that was opened.
void ClearDir(const QString& folder);
// Why ClearDir refuses the folder (a short Russian reason), or empty when it may clear it.
QString ClearDirRefusal(const QString& folder);
// The absolute, cleaned path with its links resolved as far as it exists.
QString ResolvedPath(const QString& path);

// Keyboard layout through XKB under X11; quiet no-ops elsewhere.
void SetRussianLayout();
void SetEnglishLayout();
// "RU", "EN", or empty for another layout; "EN" without X11.
QString CurrentLayoutName();
bool IsCapsLockOn();
// The layout of each keyboard group (index = group) named by an XKB symbols
// description such as "pc+us+ru:2+inet(evdev)+group(alt_shift_toggle)".
QStringList XkbGroupLayouts(const QString& symbols);

// Posts a key press and a key release to the widget (nothing when null), then
// processes pending events. Only Shift, Alt and Control of the modifiers count.
void PostKeyEx(QWidget* window, int key, Qt::KeyboardModifiers shift, bool extended = false);

// The host name (at most 256 characters), empty when it cannot be read.
QString GetComputerNameStr();
// The version text of the program's own executable ("1.0.0.1"); empty for any other file.
QString GetFileVersion(const QString& fileName);

// Opens a file with the program that the desktop keeps for its type. When none
// can open it, says so and where the file lies, so that the user can find it.
bool OpenDocument(QWidget* parent, const QString& fileName);

// ---- Grid painting -----------------------------------------------------------

enum class FontStyle { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
Q_DECLARE_FLAGS(FontStyles, FontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(FontStyles)

// Option bit of DrawTitleCell and DrawGridTitle: no frame and a narrower margin.
constexpr int FlatTitleOption = 1 << 4;

// A raised inner edge around the rectangle enlarged by 1 pixel.
void DrawCellEdge(QPainter& painter, const QRect& rect, const QPalette& palette = QPalette());
// One line of text, vertically centred, cut with an ellipsis when too long.
void DrawCellText(QPainter& painter, const QRect& rect, const QString& text, Qt::Alignment alignment);
// A title cell in the button colours.
void DrawTitleCell(QPainter& painter, const QRect& rect, const QString& text, Qt::Alignment alignment, int options,
                   FontStyles style, const QPalette& palette = QPalette());
// A title cell from x = 12 to the right end of the visible columns (11 plus each
// visible column's width plus 1), over the cell's top and bottom.
void DrawGridTitle(QPainter& painter, const QList<int>& visibleColumnWidths, const QRect& cell, const QString& text,
                   Qt::Alignment alignment, int options, FontStyles style, const QPalette& palette = QPalette());
