// The seven report templates as files: every tagged cell prints its value with a
// format that holds all the digits its database column and its section editor
// hold, and the cells' texts carry no soft hyphens: the office hyphenates them by
// the Russian rules (checked on PDF documents the office makes of them).
#include "reports/ReportDataModule.h"
#include "reports/ReportDataUnit.h"
#include "reports/ReportOutput.h"

#include "core/appUtil.h"
#include "passport/FRGridBaseFrameUnit.h"
#include "passport/sections/SectionFactory.h"
#include "platform/office/uOpenOffice.h"
#include "tests/passport/PassportFixture.h"
#include "tests/support/OfficeFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

const QStringList kBranches = {"HEAL", "EDUX", "WELF", "CULT", "FKS", "RDM", "TUR"};
const QChar kSoftHyphen(0x00AD);

QString templatePath(const QString& code)
{
    return QStringLiteral(TESSARO_SOURCE_DIR "/reports/templates/Template%1.fods").arg(code);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// How a cell style prints a number: the kind of its data style and, for numbers,
// the most and the fewest decimals it shows.
struct Format {
    enum Kind { General, Number, Date, Text } kind = General;
    int decimals = 0;
    int minDecimals = 0;
};

// What a template declares, as far as these tests read it.
struct Template {
    struct CellStyle {
        QString parent, dataStyle;
        QHash<QString, QString> text; // style:text-properties attributes (qualified names)
    };
    struct Cell {
        QString sheet, text, style;
    };
    QHash<QString, Format> dataStyles;
    QHash<QString, CellStyle> cellStyles;
    QList<Cell> cells;

    // A text property of a cell style, inherited along its parents.
    QString textProperty(QString style, const QString& name) const
    {
        for (int depth = 0; depth < 10 && !style.isEmpty(); ++depth) {
            const auto it = cellStyles.constFind(style);
            if (it == cellStyles.constEnd())
                break;
            if (it->text.contains(name))
                return it->text.value(name);
            style = it->parent;
        }
        return {};
    }
    Format format(QString style) const
    {
        for (int depth = 0; depth < 10 && !style.isEmpty(); ++depth) {
            const auto it = cellStyles.constFind(style);
            if (it == cellStyles.constEnd())
                break;
            if (!it->dataStyle.isEmpty())
                return dataStyles.value(it->dataStyle);
            style = it->parent;
        }
        return {};
    }
};

Template readTemplate(const QString& path)
{
    Template t;
    QXmlStreamReader x(readAll(path));
    QString dataStyle, cellStyle, sheet;
    Template::Cell cell;
    bool inCell = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const auto a = x.attributes();
            const QString n = x.qualifiedName().toString();
            if (n == QLatin1String("number:number-style") || n == QLatin1String("number:currency-style")
                || n == QLatin1String("number:percentage-style")) {
                dataStyle = a.value(QLatin1String("style:name")).toString();
                t.dataStyles[dataStyle].kind = Format::Number;
            } else if (n == QLatin1String("number:date-style")) {
                t.dataStyles[a.value(QLatin1String("style:name")).toString()].kind = Format::Date;
            } else if (n == QLatin1String("number:text-style")) {
                t.dataStyles[a.value(QLatin1String("style:name")).toString()].kind = Format::Text;
            } else if (n == QLatin1String("number:number") && !dataStyle.isEmpty()) {
                Format& f = t.dataStyles[dataStyle];
                f.decimals = a.value(QLatin1String("number:decimal-places")).toInt();
                f.minDecimals = a.hasAttribute(QLatin1String("number:min-decimal-places"))
                                    ? a.value(QLatin1String("number:min-decimal-places")).toInt()
                                    : f.decimals;
            } else if (n == QLatin1String("style:style") && a.value(QLatin1String("style:family")) == QLatin1String("table-cell")) {
                cellStyle = a.value(QLatin1String("style:name")).toString();
                t.cellStyles[cellStyle].parent = a.value(QLatin1String("style:parent-style-name")).toString();
                t.cellStyles[cellStyle].dataStyle = a.value(QLatin1String("style:data-style-name")).toString();
            } else if (n == QLatin1String("style:text-properties") && !cellStyle.isEmpty()) {
                for (const QXmlStreamAttribute& at : a)
                    t.cellStyles[cellStyle].text.insert(at.qualifiedName().toString(), at.value().toString());
            } else if (n == QLatin1String("table:table")) {
                sheet = a.value(QLatin1String("table:name")).toString();
            } else if (n == QLatin1String("table:table-cell")) {
                inCell = true;
                cell = {sheet, {}, a.value(QLatin1String("table:style-name")).toString()};
                if (cell.style.isEmpty())
                    cell.style = QStringLiteral("Default");
            } else if (n == QLatin1String("text:p") && inCell && !cell.text.isEmpty()) {
                cell.text += QLatin1Char('\n');
            }
        } else if (x.isCharacters() && inCell) {
            cell.text += x.text();
        } else if (x.isEndElement()) {
            const QString n = x.qualifiedName().toString();
            if (n.startsWith(QLatin1String("number:")) && n.endsWith(QLatin1String("-style")))
                dataStyle.clear();
            else if (n == QLatin1String("style:style"))
                cellStyle.clear();
            else if (n == QLatin1String("table:table-cell")) {
                inCell = false;
                if (!cell.text.isEmpty())
                    t.cells << cell;
            }
        }
    }
    EXPECT_FALSE(x.hasError()) << path.toStdString() << ": " << x.errorString().toStdString();
    return t;
}

// The fraction digits a value pattern of the section editors takes.
int patternDigits(const QRegularExpression* p)
{
    if (p == &IntegerRegex)
        return 0;
    if (p == &Decimal1Regex || p == &OptDecimal1Regex || p == &SignedDecimal1Regex)
        return 1;
    if (p == &Decimal2Regex || p == &OptDecimal2Regex)
        return 2;
    if (p == &Decimal3Regex || p == &OptDecimal3Regex || p == &PointDecimal3Regex)
        return 3;
    return -1;
}

// Russian hyphenation points by the patterns of the system's hyphenation
// dictionary (Liang's method, two letters kept on either side).
class RussianHyphenation {
public:
    RussianHyphenation()
    {
        const QByteArray raw = readAll(QStringLiteral("/usr/share/hyphen/hyph_ru_RU.dic"));
        const int eol = raw.indexOf('\n');
        QStringDecoder decode(raw.left(eol).trimmed().constData());
        if (raw.isEmpty() || !decode.isValid())
            return;
        const QString text = decode(raw.mid(eol + 1));
        for (QString line : text.split(QLatin1Char('\n'))) {
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('%')) || line.contains(QLatin1String("HYPHENMIN")))
                continue;
            QString letters;
            QList<int> values{0};
            for (const QChar c : line) {
                if (c.isDigit())
                    values.last() = c.digitValue();
                else {
                    letters += c;
                    values << 0;
                }
            }
            patterns_.insert(letters, values);
        }
    }
    bool loaded() const { return !patterns_.isEmpty(); }

    // True when the word may be broken after its first `at` letters.
    bool allows(const QString& word, int at) const
    {
        if (at < 2 || word.size() - at < 2)
            return false;
        const QString w = QLatin1Char('.') + word.toLower() + QLatin1Char('.');
        QList<int> v(w.size() + 1, 0);
        for (int i = 0; i < w.size(); ++i)
            for (int j = i + 1; j <= w.size(); ++j) {
                const auto it = patterns_.constFind(w.mid(i, j - i));
                if (it == patterns_.constEnd())
                    continue;
                for (int k = 0; k < it->size(); ++k)
                    v[i + k] = qMax(v[i + k], it->at(k));
            }
        return v[at + 1] % 2 == 1;
    }

private:
    QHash<QString, QList<int>> patterns_;
};

// The text of a PDF document in the order it is drawn, one line of a cell a line.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The words of a text: letters with inner hyphens and points ("т.ч.", "культурно-досугового").
QStringList wordsOf(const QString& text)
{
    QStringList words;
    static const QRegularExpression word(QStringLiteral("[\\p{L}][\\p{L}.\\-]*"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        QString w = it.next().captured();
        while (w.endsWith(QLatin1Char('.')) || w.endsWith(QLatin1Char('-')))
            w.chop(1);
        words << w;
    }
    return words;
}

// How the lines of a PDF's text break its words: every word at a line's end that
// is not one of the known words must be the first part of a known word broken at
// a hyphenation point, ending in "-", with the rest on the next line. Returns the
// faults.
QStringList wordBreakFaults(const QString& text, const QSet<QString>& known, const RussianHyphenation& hyph)
{
    QStringList faults;
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const QRegularExpression token(QStringLiteral("[\\p{L}][\\p{L}.\\-]*"));
    for (int i = 0; i < lines.size(); ++i) {
        QStringList tokens;
        for (auto it = token.globalMatch(lines[i]); it.hasNext();)
            tokens << it.next().captured();
        for (int t = 0; t < tokens.size(); ++t) {
            QString w = tokens[t];
            const bool last = t == tokens.size() - 1;
            if (last && w.endsWith(QLatin1Char('-')) && w.size() > 1 && i + 1 < lines.size()) {
                const QString head = w.chopped(1);
                const QString rest = wordsOf(lines[i + 1]).value(0);
                const QString joined = head + rest;
                if (known.contains(joined) && hyph.allows(joined, int(head.size())))
                    continue;
                if (known.contains(head + QLatin1Char('-') + rest)) // a word with its own hyphen
                    continue;
                faults << QStringLiteral("\"%1\" + \"%2\"").arg(w, rest);
                continue;
            }
            while (w.endsWith(QLatin1Char('.')) || w.endsWith(QLatin1Char('-')))
                w.chop(1);
            if (known.contains(w))
                continue;
            // The second part of a word broken on the line above.
            if (t == 0 && i > 0) {
                const QStringList above = lines[i - 1].split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (!above.isEmpty() && above.last().endsWith(QLatin1Char('-')))
                    continue;
            }
            faults << QStringLiteral("\"%1\" in \"%2\"").arg(w, lines[i]);
        }
    }
    return faults;
}

class ReportTemplatesTest : public PassportFixture {
protected:
    void SetUp() override
    {
        PassportFixture::SetUp();
        ReportData = new TReportData(data.get());
        ReportData->TemplateDir = QStringLiteral(TESSARO_SOURCE_DIR "/reports/templates/");
        TmpDir = dir.file(QStringLiteral("work"));
        QDir().mkpath(TmpDir);
    }
    void TearDown() override
    {
        delete ReportData;
        ReportData = nullptr;
        PassportFixture::TearDown();
    }
};

} // namespace

// Every cell that prints one column of a dataset: a text prints as text, a date as
// a date, and a number with at least the decimals of its database column and of
// its section editor, so that no stored or typed value is printed rounded.
TEST_F(ReportTemplatesTest, EveryColumnPrintsAllTheDigitsItsFieldAndItsEditorHold)
{
    // The section editors of the datasets with number columns.
    const QHash<QString, QString> editors = {
        {"S2", "TS2Frame"},       {"S4", "TS4_UNIVERSALFrame"}, {"S5", "TS5Frame"},
        {"S6", "TS6Frame"},       {"S9", "TS9Frame"},           {"S10_1", "TS10_1Frame"},
        {"S11FKS", "TS11_FKSFrame"}, {"S13EDUX2", "TS13_EDUX_2Frame"},
    };
    QWidget host;
    QHash<QString, std::shared_ptr<TBaseFrame>> frames;
    for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
        frames.insert(it.key(), std::shared_ptr<TBaseFrame>(CreateSectionFrame(it.value(), &host)));
        ASSERT_TRUE(frames.value(it.key())) << it.value().toStdString();
    }
    // The editor's fraction digits for a column: the most any of its rules takes.
    auto editorDigits = [&](const QString& dataset, const QString& column) {
        auto* f = qobject_cast<TFRGridBaseFrame*>(frames.value(dataset).get());
        int digits = -1;
        for (int use : {RuleColour, RulePost, RuleClearTyped, RuleRestoreTyped, RuleKeystroke})
            if (const ValueRule* r = f ? f->RuleFor(column, use) : nullptr)
                digits = qMax(digits, patternDigits(r->Pattern));
        return digits;
    };

    // The datasets open on a passport: their fields carry the columns' types.
    ReportData->SetPassportId(newPassport(1));
    static const QRegularExpression tag(QStringLiteral("^<#(\\w+)\\.(\\w+)>$"));
    QSet<QString> checked;
    for (const QString& code : kBranches) {
        const Template t = readTemplate(templatePath(code));
        ASSERT_FALSE(t.cells.isEmpty()) << code.toStdString();
        for (const Template::Cell& c : t.cells) {
            const auto m = tag.match(c.text);
            if (!m.hasMatch())
                continue;
            const QString dataset = m.captured(1).toUpper(), column = m.captured(2).toUpper();
            const QString where = QStringLiteral("%1, sheet \"%2\", %3.%4").arg(code, c.sheet, dataset, column);
            SCOPED_TRACE(where.toStdString());
            db::Dataset* q = ReportData->Query(dataset);
            ASSERT_TRUE(q) << "no dataset";
            const db::Field* field = q->findField(column);
            ASSERT_TRUE(field) << "no column";
            const Format f = t.format(c.style);
            const int editor = editors.contains(dataset) ? editorDigits(dataset, column) : -1;
            switch (field->type()) {
            case db::FieldType::String:
                EXPECT_TRUE(f.kind == Format::Text || f.kind == Format::General) << "a text printed with a number format";
                EXPECT_EQ(editor, -1) << "a text column under a number rule";
                break;
            case db::FieldType::Date:
            case db::FieldType::Timestamp:
                EXPECT_EQ(f.kind, Format::Date);
                break;
            case db::FieldType::Integer:
            case db::FieldType::BigInt:
                // A whole number prints whole under a number or a text format (the year, the counts).
                EXPECT_NE(f.kind, Format::Date);
                EXPECT_GE(f.decimals, editor) << "the editor takes fractions of a whole-number column";
                break;
            case db::FieldType::Numeric:
                EXPECT_EQ(f.kind, Format::Number);
                EXPECT_GE(f.decimals, field->scale()) << "printed with fewer decimals than the column holds";
                EXPECT_GE(f.decimals, editor) << "printed with fewer decimals than the editor takes";
                break;
            default:
                ADD_FAILURE() << "a column type the templates do not expect";
            }
            checked << dataset + QLatin1Char('.') + column;
        }
    }
    // The columns that led to this test are among those read.
    for (const char* c : {"S6.COUNT_CONSUMERS", "S11FKS.NUMBER_MEST", "S11FKS.TIME_VISIT", "S5.SPEND_ALL", "S3.LIC_BEGDATE",
                          "S9.SROK_POLZ", "S13EDUX2.NUMBER_HOURS", "ORG.INN"})
        EXPECT_TRUE(checked.contains(QLatin1String(c))) << c;
}

// The cells' texts hold no soft hyphens; every cell style hyphenates, in Russian.
TEST(ReportTemplateFiles, NoSoftHyphensAndEveryCellHyphenatesInRussian)
{
    for (const QString& code : kBranches) {
        SCOPED_TRACE(code.toStdString());
        const QString xml = QString::fromUtf8(readAll(templatePath(code)));
        ASSERT_FALSE(xml.isEmpty());
        EXPECT_FALSE(xml.contains(kSoftHyphen)) << "soft hyphen in the template";
        EXPECT_FALSE(xml.contains(QLatin1String("&#173;")) || xml.contains(QLatin1String("&#xAD;"), Qt::CaseInsensitive));
        const Template t = readTemplate(templatePath(code));
        // The titles are found as they are written.
        bool title = false;
        for (const Template::Cell& c : t.cells)
            title = title || c.text == QStringLiteral("Наименование показателя");
        EXPECT_TRUE(title);
        QSet<QString> styles{QStringLiteral("Default")};
        for (const Template::Cell& c : t.cells)
            styles << c.style;
        for (const QString& s : styles) {
            EXPECT_EQ(t.textProperty(s, QStringLiteral("fo:hyphenate")), QLatin1String("true")) << s.toStdString();
            EXPECT_EQ(t.textProperty(s, QStringLiteral("fo:language")), QLatin1String("ru")) << s.toStdString();
            EXPECT_EQ(t.textProperty(s, QStringLiteral("fo:country")), QLatin1String("RU")) << s.toStdString();
        }
    }
}

// A title in a column too narrow for its words: the office breaks them at Russian
// hyphenation points and prints the hyphen; the title reads whole otherwise.
TEST_F(ReportTemplatesTest, ANarrowColumnTitleIsHyphenatedAtRussianHyphenationPoints)
{
    const RussianHyphenation hyph;
    ASSERT_TRUE(hyph.loaded()) << "the Russian hyphenation patterns are not installed";
    // The template's own styles, one sheet with a column of 1.6 cm headed by a title
    // in the template's column-title style.
    QString xml = QString::fromUtf8(readAll(templatePath(QStringLiteral("FKS"))));
    const qsizetype body = xml.indexOf(QLatin1String("<office:body>"));
    ASSERT_GT(body, 0);
    const QString title = QStringLiteral("Остаточная стоимость");
    xml = xml.left(body).replace(QLatin1String("</office:automatic-styles>"),
                                 QLatin1String("<style:style style:name=\"coNarrow\" style:family=\"table-column\">"
                                               "<style:table-column-properties style:column-width=\"1.6cm\"/></style:style>"
                                               "</office:automatic-styles>"))
          + QStringLiteral("<office:body><office:spreadsheet><table:table table:name=\"A\" table:style-name=\"ta1\">"
                           "<table:table-column table:style-name=\"coNarrow\"/><table:table-row table:style-name=\"ro1\">"
                           "<table:table-cell table:style-name=\"ceHead\" office:value-type=\"string\"><text:p>%1</text:p>"
                           "</table:table-cell></table:table-row></table:table></office:spreadsheet></office:body>"
                           "</office:document>\n")
                .arg(title);
    const QString fods = dir.file(QStringLiteral("narrow.fods")), pdf = dir.file(QStringLiteral("narrow.pdf"));
    {
        QFile f(fods);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
    }
    {
        TOOCalc calc;
        calc.Connect(true);
        calc.Open(fods, TOpenOffice::Hidden | TOpenOffice::AsTemplate, 0);
        calc.ExportToPdf(pdf);
        calc.Close();
    }
    QStringList lines = pdfText(pdf).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeIf([](const QString& l) { return !l.contains(QRegularExpression(QStringLiteral("[а-яА-Я]"))) || l.startsWith(QStringLiteral("Страница")); });
    ASSERT_GE(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    // Read back: lines ending in "-" join their word, the others a blank.
    QString joined;
    int hyphens = 0;
    for (const QString& l : lines) {
        if (!joined.isEmpty() && !joined.endsWith(QLatin1Char('-')))
            joined += QLatin1Char(' ');
        if (joined.endsWith(QLatin1Char('-'))) {
            const QString head = wordsOf(joined).value(wordsOf(joined).size() - 1);
            const QString word = head + wordsOf(l).value(0);
            EXPECT_TRUE(hyph.allows(word, int(head.size()))) << word.toStdString() << " broken after " << head.size();
            joined.chop(1);
            ++hyphens;
        }
        joined += l.trimmed();
    }
    EXPECT_EQ(joined.toStdString(), title.toStdString()) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_GE(hyphens, 1) << "no word hyphenated: " << lines.join(QLatin1Char('|')).toStdString();
}

// A passport of each branch as XLS and PDF: no soft hyphen in any cell of any
// sheet of the workbook, nor in the PDF's text; the titles are found as written,
// every word the PDF breaks across lines is broken at a Russian hyphenation point
// with its hyphen, and the workbook as the office shows it breaks no word.
TEST_F(ReportTemplatesTest, FilledWorkbooksAndPdfsHoldNoSoftHyphensAndBreakWordsOnlyWhereRussianDoes)
{
    const RussianHyphenation hyph;
    ASSERT_TRUE(hyph.loaded()) << "the Russian hyphenation patterns are not installed";
    const ReportProducerFor producerFor = ReportDataProducer();
    for (int branch = 1; branch <= 7; ++branch) {
        SCOPED_TRACE(branch);
        const int p = newPassport(branch);
        const QString xls = dir.file(QStringLiteral("Отчет %1.xls").arg(branch));
        const QString pdf = dir.file(QStringLiteral("Отчет %1.pdf").arg(branch));
        const QString fods = dir.file(QStringLiteral("Отчет %1.fods").arg(branch));
        ASSERT_NO_THROW(BuildReport(producerFor(p), xls, pdf));
        ASSERT_TRUE(producerFor(p)(fods, nullptr));

        // Every sheet of the workbook as the office reads it.
        const QStringList sheets = testing_support::readBackAllSheets(xls);
        ASSERT_GT(sheets.size(), 10);
        bool title = false;
        for (const QString& s : sheets) {
            EXPECT_FALSE(s.contains(kSoftHyphen)) << s.toStdString();
            title = title || s.contains(QStringLiteral("\"Наименование показателя\""));
        }
        EXPECT_TRUE(title);

        const QString text = pdfText(pdf);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.contains(kSoftHyphen));
        EXPECT_TRUE(text.contains(QStringLiteral("Наименование показателя")));
        // The known words: those of the filled workbook's cells (as they read, without
        // any break marks) and of the page footer.
        QSet<QString> known{QStringLiteral("Страница"), QStringLiteral("из")};
        for (const Template::Cell& c : readTemplate(fods).cells)
            for (const QString& w : wordsOf(QString(c.text).remove(kSoftHyphen)))
                known << w;
        const QStringList faults = wordBreakFaults(text, known, hyph);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

        // The XLS workbook keeps neither the hyphenation nor the language of its cells;
        // the office shows it with every title's words whole, its columns being wide
        // enough for them.
        const QString shown = dir.file(QStringLiteral("Показ %1.pdf").arg(branch));
        {
            TOOCalc calc;
            calc.Connect(true);
            calc.Open(xls, TOpenOffice::Hidden | TOpenOffice::ReadOnly, 0);
            calc.ExportToPdf(shown);
            calc.Close();
        }
        const QString shownText = pdfText(shown);
        ASSERT_FALSE(shownText.isEmpty());
        const QStringList shownFaults = wordBreakFaults(shownText, known, hyph);
        EXPECT_TRUE(shownFaults.isEmpty()) << shownFaults.join(QLatin1Char('\n')).toStdString();
    }
}
