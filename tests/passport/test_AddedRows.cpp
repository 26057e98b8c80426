// The sections whose rows the user appends: numbering of new rows, deletion with
// its question and renumbering, the 100th number, the round trip of added rows
// through a real exchange file, the copy to the next year, and the sections' own
// checks (capacity messages, licence dates and picker, facility totals, paid
// services' posts, the utilities grids' keys).
#include "EditorFixture.h"

#include "core/WorkFolder.h"
#include "passport/PassportXml.h"
#include "passport/PassportXmlReader.h"
#include "passport/sections/AddedRowList.h"
#include "passport/sections/S10_1FrameUnit.h"
#include "passport/sections/S10_2FrameUnit.h"
#include "passport/sections/S2FrameUnit.h"
#include "passport/sections/S3FrameUnit.h"
#include "passport/sections/SectionFactory.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModel.h"
#include "platform/xml/XmlDocument.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QPointer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QToolButton>
#include <QtTest/QTest>

namespace {

// A frame that writes and takes nothing, for the tabs a test does not look at.
class QuietFrame : public TBaseFrame {
public:
    // The section name is its only state; the overrides below leave the query unopened, so the
    // editor's export and import pass over this tab.
    QuietFrame(const QString& section, QWidget* parent) : TBaseFrame(parent) { SetSectionName(section); }
    void Open(int) override {}
    void Init() override {}
    void OpenQuery() override {}
};

// One section whose rows the user appends: its frame class, the branch (SOC_SYSTEM_ID) its
// organisation needs, its table, the POK_VERSION its added rows carry, and the shift from order to
// shown number.
struct Section {
    const char* cls;
    int branch;
    const char* table;
    int indicator;
    // For example TS11_FKSFrame has -1, so its first added row, order 1, is numbered "00", while
    // TS2Frame's first added row, order 2, is "02".
    int offset; // NUM_ROW = ORDR + offset
};

// The eight frames' tables by class.
const QList<Section> kSections = {
    {"TS2Frame", 4, "S2", 7720, 0},          {"TS6Frame", 4, "S6", 11062, 0},
    {"TS3Frame", 4, "S3", 8006, 0},          {"TS10_2Frame", 4, "S10_2", 12704, 0},
    {"TS13_TURFrame", 7, "S13_TUR", 41668, 0}, {"TS11_FKSFrame", 5, "S11_FKS", 14880, -1},
    {"TS13_EDUX_2Frame", 2, "S13_EDUX_2", 18042, -1},
};

// A linear search by class name; a class not in kSections throws, which stops the test instead of
// handing back a wrong table.
const Section& sectionOf(const QString& cls)
{
    for (const Section& s : kSections)
        if (cls == QLatin1String(s.cls))
            return s;
    throw std::runtime_error("unknown section");
}

// Frames under test are parented to host and exchange files go to the work folder. The helpers
// read the added rows back as text, move a frame to its n-th added row, and export or import a
// passport with only the chosen frames real.
class AddedRowsTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // host is the parent of each frame openFrame makes and is destroyed in TearDown.
        host = std::make_unique<QWidget>();
        work = dir.file(QStringLiteral("work"));
        QDir().mkpath(work);
        TmpDir = work;
        ExportedFolders.clear();
    }
    void TearDown() override
    {
        host.reset();
        PassportXml = nullptr;
        // These globals point into the XML document of an earlier export or import; clearing them
        // keeps later tests from following them.
        PassportNode = AttrValNode = PokValNode = AdditPokNode = TableExNode = nullptr;
        EditorFixture::TearDown();
    }

    // A new organisation of the branch with one passport of the default year 2013; returns the
    // passport's id.
    int newPassport(int branch) { return addPassport(addOrg(branch)); }
    int count(const QString& sql) const { return rows(sql).value(0).toInt(); }

    std::unique_ptr<TAddedRowListFrame> openFrame(const QString& cls, int passport)
    {
        // The factory builds the frame by class name; the cast checks that it is a list of added
        // rows.
        std::unique_ptr<TBaseFrame> base(CreateSectionFrame(cls, host.get()));
        auto* f = qobject_cast<TAddedRowListFrame*>(base.get());
        EXPECT_TRUE(f) << cls.toStdString();
        // Ownership moves from base to frame, so the frame is deleted once, when the returned
        // pointer goes.
        base.release();
        std::unique_ptr<TAddedRowListFrame> frame(f);
        // Opening reads the passport's rows; for a new passport it also makes the section's
        // indicator rows, which the tests below rely on.
        frame->Open(passport);
        return frame;
    }

    // The added rows as "NUM_ROW:ORDR" in order.
    QString addedRows(const Section& s, int passport) const
    {
        // Rows without a number show "-"; for example three adds to TS2Frame read "02:2 03:3
        // 04:4". Rows with the same order fall back to the row id.
        return rows(QStringLiteral("select coalesce(NUM_ROW, '-') || ':' || ORDR from %1 where PASSPORT_ID = %2 "
                                   "and POK_VERSION = %3 order by ORDR, %1_ID")
                        .arg(QLatin1String(s.table))
                        .arg(passport)
                        .arg(s.indicator))
            .join(QLatin1Char(' '));
    }
    // Moves the frame to its n-th added row (0-based).
    static void goToAdded(TAddedRowListFrame& f, int n)
    {
        // Counts only rows whose POK_VERSION is the frame policy's indicator; n = 1 stops on the
        // second such row and leaves the query there.
        int seen = -1;
        for (int row = 0; row < f.Query->recordCount(); ++row) {
            f.Query->setRecNo(row);
            if (f.Query->field(QStringLiteral("POK_VERSION")).asInteger() == f.Policy().Indicator && ++seen == n)
                return;
        }
        // Fewer than n + 1 added rows fails the test, and the query is left on its last record.
        ADD_FAILURE() << "no added row " << n;
    }

    QString code(int passport) const
    {
        // The passport UUID as hex without dashes, which names the folder the export writes into.
        return rows(QStringLiteral("select replace(uuid_to_char(PASSPORT_UUID), '-', '') from PASSPORTS where PASSPORT_ID = %1")
                        .arg(passport))
            .value(0);
    }

    // The passport written by the editor with only these frames, and the file's bytes.
    QByteArray exportWith(int passport, const QStringList& classes)
    {
        // A whole editor on the passport whose frames come from creator, so only the listed
        // sections export their cells.
        TPassportEditFrame editor;
        editor.CreateFrame = creator(classes);
        editor.Open(passport);
        editor.ExportXml();
        // The file is work/<code>/Passport.xml; if it does not open, the expectation fails and an
        // empty array comes back.
        QFile file(work + QLatin1Char('/') + code(passport) + QStringLiteral("/Passport.xml"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    void importWith(int passport, const QStringList& classes, const QByteArray& bytes)
    {
        // The bytes are parsed first; then the cells under the root are imported into an editor
        // opened on the target passport.
        xml::Document doc;
        LoadPassportXml(doc, bytes);
        TPassportEditFrame editor;
        editor.CreateFrame = creator(classes);
        editor.Open(passport);
        editor.ImportPassportCells(doc.root());
    }
    static TPassportEditFrame::FrameCreator creator(const QStringList& classes)
    {
        // Listed classes get their real frame; every other class gets a QuietFrame.
        return [classes](const QString& className, QWidget* page) -> TBaseFrame* {
            if (classes.contains(className))
                return TPassportEditFrame::CreateDefaultFrame(className, page);
            // The section name is the class name without its leading "T" and trailing "Frame":
            // "TS2Frame", size 8, gives mid(1, 2) = "S2".
            return new QuietFrame(className.mid(1, className.size() - 6), page);
        };
    }

    std::unique_ptr<QWidget> host;
    QString work;
};

// ---------------------------------------------------------------- numbering and deletion

TEST_F(AddedRowsTest, NumbersOfNewRowsDeletionAndRenumbering)
{
    // For each frame the case gives the added rows after three adds, after deleting the middle
    // one, after one more add, and after deleting the first; asks says whether Delete asks a
    // question.
    struct Case {
        const char* cls;
        const char* three;         // after three adds
        const char* middleDeleted; // the second added row deleted
        const char* addedAgain;    // one more add
        const char* firstDeleted;  // the first added row deleted
        bool asks;
    };
    // For TS2Frame the first added order is 2, so three adds read "02:2 03:3 04:4"; the FKS and
    // EDUX_2 tables shift by -1 and start at "00:1".
    const QList<Case> cases = {
        {"TS2Frame", "02:2 03:3 04:4", "02:2 03:3", "02:2 03:3 04:4", "02:2 03:3", true},
        {"TS6Frame", "02:2 03:3 04:4", "02:2 03:3", "02:2 03:3 04:4", "02:2 03:3", true},
        {"TS3Frame", "01:1 02:2 03:3", "01:1 02:2", "01:1 02:2 03:3", "01:1 02:2", true},
        // Deleting the first supplier renumbers nothing: the list starts at "02".
        {"TS10_2Frame", "01:1 02:2 03:3", "01:1 02:2", "01:1 02:2 03:3", "02:2 03:3", true},
        // Routes keep their numbers; a new one follows the largest order.
        {"TS13_TURFrame", "01:1 02:2 03:3", "01:1 03:3", "01:1 03:3 04:4", "03:3 04:4", false},
        {"TS11_FKSFrame", "00:1 01:2 02:3", "00:1 01:2", "00:1 01:2 02:3", "00:1 01:2", false},
        {"TS13_EDUX_2Frame", "00:1 01:2 02:3", "00:1 01:2", "00:1 01:2 02:3", "00:1 01:2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        const Section& s = sectionOf(QLatin1String(c.cls));
        const int passport = newPassport(s.branch);
        auto f = openFrame(QLatin1String(c.cls), passport);
        for (int i = 0; i < 3; ++i)
            f->AddActionExecute();
        EXPECT_EQ(addedRows(s, passport), QLatin1String(c.three));
        // Only sections 2 and 6 give a new row the default name "Новое подразделение".
        if (s.indicator == 7720 || s.indicator == 11062) {
            EXPECT_EQ(rows(QStringLiteral("select POK_NAME from %1 where PASSPORT_ID = %2 and POK_VERSION = %3")
                               .arg(QLatin1String(s.table)).arg(passport).arg(s.indicator)),
                      QStringList(3, QStringLiteral("Новое подразделение")));
        }

        // Cancel in the question changes nothing.
        asked.clear();
        // The seam answers Cancel for this one delete, then Ok again for every later question.
        answer = ui::mrCancel;
        goToAdded(*f, 1);
        f->DellActionExecute();
        answer = ui::mrOk;
        // Sections that ask keep the row on Cancel. Sections that do not ask delete it at once, so
        // their middle row is already gone here.
        EXPECT_EQ(asked.size(), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_EQ(asked.value(0).text, QStringLiteral("Вы действительно хотите удалить строку?"));
            EXPECT_EQ(asked.value(0).caption, QStringLiteral("Внимание!"));
            EXPECT_EQ(asked.value(0).defaultAnswer, ui::mrCancel); // Enter keeps the row
            EXPECT_EQ(addedRows(s, passport), QLatin1String(c.three));
        }
        // The asking sections need a second delete, now answered Ok, to reach the same
        // middleDeleted state.
        if (c.asks) {
            goToAdded(*f, 1);
            f->DellActionExecute();
        }
        EXPECT_EQ(addedRows(s, passport), QLatin1String(c.middleDeleted));
        // For TS13_TURFrame "01:1 03:3" becomes "01:1 03:3 04:4": the new row follows the largest
        // order instead of filling the gap.
        f->AddActionExecute();
        EXPECT_EQ(addedRows(s, passport), QLatin1String(c.addedAgain));
        goToAdded(*f, 0);
        // Deleting the first added row renumbers the rest, except where the case shows the numbers
        // kept.
        f->DellActionExecute();
        EXPECT_EQ(addedRows(s, passport), QLatin1String(c.firstDeleted));
        EXPECT_FALSE(f->UpdTran->active()); // deletion and renumbering are committed together
    }
    // Any log line written during the loop fails the test, and the lines are shown.
    EXPECT_TRUE(logLines().isEmpty()) << logLines().join('\n').toStdString();
}

// A deletion whose renumbering another workstation refuses (it holds the last
// row) is undone whole: the grid and the database keep the row and the numbers,
// and a later save does not carry the deletion out after all.
TEST_F(AddedRowsTest, ADeletionWhoseRenumberingIsRefusedLeavesEveryRow)
{
    // Checked for one section numbered from order 2 and for one shifted by -1.
    for (const char* cls : {"TS2Frame", "TS11_FKSFrame"}) {
        SCOPED_TRACE(cls);
        const Section& s = sectionOf(QLatin1String(cls));
        const int passport = newPassport(s.branch);
        auto f = openFrame(QLatin1String(cls), passport);
        for (int i = 0; i < 3; ++i)
            f->AddActionExecute();
        const QString three = addedRows(s, passport);
        const int gridRows = f->Query->recordCount();

        // A second connection holds an uncommitted update of the last added row, so the frame's
        // renumbering of that row meets a lock.
        auto other = connect();
        db::Transaction otherTran(other.get(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
        {
            db::Dataset lock(other.get(), &otherTran);
            lock.setSQL(QStringLiteral("update %1 set NUM_ROW = NUM_ROW where PASSPORT_ID = %2 and POK_VERSION = %3 and ORDR = "
                                       "(select max(ORDR) from %1 where PASSPORT_ID = %2)")
                            .arg(QLatin1String(s.table))
                            .arg(passport)
                            .arg(s.indicator));
            lock.execSQL();
        }
        asked.clear();
        goToAdded(*f, 0);
        // Deleting the first added row must renumber the later ones, the locked one included; the
        // refusal must reach the user as a message naming another workstation.
        f->DellActionExecute();
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_TRUE(asked.last().text.contains(QStringLiteral("другое рабочее место"))) << asked.last().text.toStdString();
        // The grid keeps its row count, and the table keeps its three rows and their numbers.
        EXPECT_EQ(f->Query->recordCount(), gridRows);
        EXPECT_EQ(addedRows(s, passport), three);

        // With the lock gone, a save must not carry out the refused deletion, and a reopened grid
        // still shows every row.
        otherTran.rollback();
        f->SaveData();
        EXPECT_EQ(addedRows(s, passport), three);
        f->OpenQuery();
        EXPECT_EQ(f->Query->recordCount(), gridRows);
        // The second connection is closed before the next class's round.
        other->close();
    }
}

// Ten adds cross from one-digit to two-digit orders; then the limit of 99 is checked.
TEST_F(AddedRowsTest, TheNinthTenthAndHundredthNumbers)
{
    for (const Section& s : kSections) {
        SCOPED_TRACE(s.cls);
        const int passport = newPassport(s.branch);
        auto f = openFrame(QLatin1String(s.cls), passport);
        for (int i = 0; i < 10; ++i)
            f->AddActionExecute();
        const QStringList numbers = addedRows(s, passport).split(QLatin1Char(' '));
        ASSERT_EQ(numbers.size(), 10);
        const int first = numbers[0].section(QLatin1Char(':'), 0, 0).toInt();
        // For TS2Frame first is 2, so the 9th and 10th rows must read RowNumberText(10) and
        // RowNumberText(11).
        EXPECT_EQ(numbers[8].section(QLatin1Char(':'), 0, 0), TAddedRowListFrame::RowNumberText(first + 8));
        EXPECT_EQ(numbers[9].section(QLatin1Char(':'), 0, 0), TAddedRowListFrame::RowNumberText(first + 9));

        // A row numbered 99 is the last one: Add is refused with a message.
        exec(QStringLiteral("update %1 set ORDR = %2, NUM_ROW = '99' where PASSPORT_ID = %3 and POK_VERSION = %4 and ORDR = "
                            "(select max(ORDR) from %1 where PASSPORT_ID = %3)")
                 .arg(QLatin1String(s.table)).arg(99 - s.offset).arg(passport).arg(s.indicator));
        // The last added row was made number 99 with ORDR = 99 - offset, so that NUM_ROW = ORDR +
        // offset still holds: order 100 for the FKS and EDUX_2 tables, 99 elsewhere. The frame
        // then rereads the rows so it sees that number.
        f->RefreshActionExecute();
        asked.clear();
        f->AddActionExecute();
        // Exactly one message naming 99, and the row count stays at 10.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].caption, QStringLiteral("Внимание!"));
        EXPECT_TRUE(asked[0].text.contains(QStringLiteral("99")));
        EXPECT_EQ(addedRows(s, passport).split(QLatin1Char(' ')).size(), 10);
    }
}

TEST_F(AddedRowsTest, RowsThatDeleteLeavesAlone)
{
    struct Case {
        const char* cls;
        int keptOrdr; // a row of this order that Delete never removes
    };
    // Sections 2 and 6: the rows of orders 0 and 1; licences: the title row;
    // facility tables: the total row.
    const QList<Case> cases = {{"TS2Frame", 0}, {"TS2Frame", 1}, {"TS6Frame", 1}, {"TS3Frame", 0},
                               {"TS11_FKSFrame", 0}, {"TS13_EDUX_2Frame", -1}};
    // Each case adds one row first, so there is an added row that Delete could wrongly take; on a
    // kept row no question is asked and the table's count does not change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        const Section& s = sectionOf(QLatin1String(c.cls));
        const int passport = newPassport(s.branch);
        auto f = openFrame(QLatin1String(c.cls), passport);
        f->AddActionExecute();
        const int before = count(QStringLiteral("select count(*) from %1 where PASSPORT_ID = %2").arg(QLatin1String(s.table)).arg(passport));
        // The query is put on the row of that order before Delete.
        ASSERT_TRUE(f->Query->locate(QStringLiteral("ORDR"), {c.keptOrdr}));
        asked.clear();
        f->DellActionExecute();
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where PASSPORT_ID = %2").arg(QLatin1String(s.table)).arg(passport)),
                  before);
    }
    // A licence list of the title row alone: nothing to delete.
    const int passport = newPassport(4);
    // A fresh licence section has only its title row; Delete there keeps that single record.
    auto f = openFrame(QStringLiteral("TS3Frame"), passport);
    ASSERT_EQ(f->Query->recordCount(), 1);
    f->DellActionExecute();
    EXPECT_EQ(f->Query->recordCount(), 1);
}

// ---------------------------------------------------------------- exchange file

TEST_F(AddedRowsTest, AddedRowsTravelThroughAFile)
{
    // The ampersand, angle brackets and double quotes must come through the XML file exactly as
    // they were stored.
    const QString odd = QStringLiteral("A & <B> \"C\"");
    struct Case {
        const char* cls;
        const char* columns; // the stored columns compared (besides NUM_ROW and ORDR)
        const char* values;  // for each added row: the values of those columns (SQL literals)
        int cellsPerRow;
        QList<int> orders;
    };
    // cellsPerRow is how many POK_VAL cells each added row writes. Orders {5, 9} leave gaps before
    // and between the rows; {2, 3} and {1, 2} are the first free orders.
    const QList<Case> cases = {
        {"TS2Frame", "POK_NAME, POK_UNIT, POK_PLAN, POK_FACT", ":name, 1002, 12.5, 10", 3, {2, 3}},
        {"TS2Frame", "POK_NAME, POK_UNIT, POK_PLAN, POK_FACT", ":name, 1013, 1, 2", 3, {5, 9}},
        {"TS6Frame", "POK_NAME, VOLUME_SERVICE_NO_NDS, VOLUME_SERVICE_NDS, NDS, COUNT_CONSUMERS", ":name, 1.5, 2, 0.5, 7", 4, {2, 3}},
        {"TS3Frame", "OKVED_ID, LIC_SN, LIC_BEGDATE, LIC_ENDDATE, LIC_ORG", "3, :name, '01.02.2012', '31.12.2016', :name", 5, {1, 2}},
        {"TS10_2Frame", "POK_NAME, POK_VAL", ":name, '3'", 1, {1, 2}},
        {"TS13_TURFrame", "POK_NAME, POK_VAL", ":name, :name", 1, {5, 9}},
        {"TS11_FKSFrame", "KIND_ORG_ID, NUMBER_MEST, POTOK, TIME_VISIT, NUMBER_HOURS", "5002, 10, 20, 1.5, 100", 8, {1, 2}},
        {"TS13_EDUX_2Frame", "KIND_ORG_ID, NUMBER_MEST, NUMBER_VISIT, NUMBER_MEROP", "5003, 3, 4, 5", 8, {5, 9}},
    };
    for (const Case& c : cases) {
        const Section& s = sectionOf(QLatin1String(c.cls));
        SCOPED_TRACE(QStringLiteral("%1 orders %2").arg(QLatin1String(c.cls)).arg(c.orders.value(0)).toStdString());
        const QStringList classes = {QLatin1String(c.cls)};
        const int source = newPassport(s.branch);
        // The frame is opened and destroyed at once, only to create the indicator rows.
        openFrame(QLatin1String(c.cls), source); // the indicator rows
        int n = 0;
        for (int ordr : c.orders) {
            ++n;
            const QString name = n == 1 ? odd : QStringLiteral("Строка %1").arg(n);
            QString values = QString::fromUtf8(c.values);
            // The first row takes the odd name and later rows "Строка <n>"; quotes inside are
            // doubled for SQL, so :name becomes a valid literal.
            values.replace(QStringLiteral(":name"), QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''));
            // Rows are inserted directly and numbered RowNumberText(ordr + offset); for example
            // FKS order 1 gets RowNumberText(0).
            exec(QStringLiteral("insert into %1 (%1_ID, PASSPORT_ID, POK_VERSION, ORDR, NUM_ROW, FIXED, TABLE_VERSION, %2) "
                                "values (gen_id(GEN_%1_ID, 1), %3, %4, %5, '%6', 0, 0, %7)")
                     .arg(QLatin1String(s.table), QLatin1String(c.columns))
                     .arg(source)
                     .arg(s.indicator)
                     .arg(ordr)
                     .arg(TAddedRowListFrame::RowNumberText(ordr + s.offset), values));
        }
        const QByteArray file = exportWith(source, classes);

        // Two POK with fresh ids; the cells of the added rows point to them, the others carry "0".
        xml::Document doc;
        LoadPassportXml(doc, file);
        QSet<QString> ids;
        // Each ADDIT_POK entry must carry the section's indicator. Its ID values are collected,
        // and two distinct ids mean one per added row.
        for (const xml::Node* pok : doc.root()->firstElement(QStringLiteral("ADDIT_POK"))->elements()) {
            EXPECT_EQ(pok->firstElement(QStringLiteral("POK_VERSION"))->text(), QString::number(s.indicator));
            ids.insert(pok->firstElement(QStringLiteral("ID"))->text());
        }
        EXPECT_EQ(ids.size(), 2);
        int pointing = 0, others = 0;
        // A cell whose ADDIT_POK names one of those ids belongs to an added row; every other cell
        // must carry "0", and the "0" cells are counted.
        for (const xml::Node* cell : doc.root()->firstElement(QStringLiteral("POK_VAL"))->elements()) {
            const QString added = cell->firstElement(QStringLiteral("ADDIT_POK"))->text();
            if (ids.contains(added))
                ++pointing;
            else
                EXPECT_EQ(added, QStringLiteral("0"));
            others += added == QLatin1String("0");
        }
        // For example TS6Frame writes 4 cells per row, so two added rows give 8 cells pointing to
        // them.
        EXPECT_EQ(pointing, 2 * c.cellsPerRow);
        const int indicatorRows = count(QStringLiteral("select count(*) from %1 where PASSPORT_ID = %2 and POK_VERSION <> %3")
                                            .arg(QLatin1String(s.table)).arg(source).arg(s.indicator));
        // Each row that is not an added one writes cellsPerRow cells carrying "0".
        EXPECT_EQ(others, indicatorRows * c.cellsPerRow);

        // Into a new passport: the same rows, names, numbers and values.
        const int target = newPassport(s.branch);
        importWith(target, classes, file);
        const QString select = QStringLiteral("select NUM_ROW, ORDR, %1 from %2 where PASSPORT_ID = %3 and POK_VERSION = %4 order by ORDR")
                                   .arg(QLatin1String(c.columns), QLatin1String(s.table));
        const QStringList expected = rows(select.arg(source).arg(s.indicator));
        ASSERT_EQ(expected.size(), 2);
        // Where the values use :name, the exported rows must contain the odd name unchanged.
        EXPECT_TRUE(expected.join(QString()).contains(odd) || !QString::fromUtf8(c.values).contains(QStringLiteral(":name")));
        // The target's added rows must equal the source's in number, order and every compared
        // column.
        EXPECT_EQ(rows(select.arg(target).arg(s.indicator)), expected);
        // A second import finds the rows again instead of making new ones.
        importWith(target, classes, file);
        EXPECT_EQ(rows(select.arg(target).arg(s.indicator)), expected);
    }
    EXPECT_TRUE(logLines().isEmpty()) << logLines().join('\n').toStdString();
}

// A row that has its name (a licence not even that) and no value: its POK alone
// brings it back, with its name and number, in every family.
TEST_F(AddedRowsTest, ARowWithoutValuesTravelsThroughAFile)
{
    struct Case {
        const char* cls;
        const char* nameColumn; // the column that names the row
        const char* name;       // its value (an SQL literal)
        int ordr;
    };
    const QList<Case> cases = {
        {"TS2Frame", "POK_NAME", "'Столовая'", 2},        {"TS6Frame", "POK_NAME", "'Прокат \"лыж\"'", 3},
        {"TS3Frame", "OKVED_ID", "null", 1},              {"TS10_2Frame", "POK_NAME", "'Водоканал & Ко'", 1},
        {"TS13_TURFrame", "POK_NAME", "'Маршрут <к озеру>'", 2}, {"TS11_FKSFrame", "KIND_ORG_ID", "5002", 1},
        {"TS13_EDUX_2Frame", "KIND_ORG_ID", "5003", 2},
    };
    for (const Case& c : cases) {
        const Section& s = sectionOf(QLatin1String(c.cls));
        SCOPED_TRACE(c.cls);
        const QStringList classes = {QLatin1String(c.cls)};
        const int source = newPassport(s.branch);
        openFrame(QLatin1String(c.cls), source); // the indicator rows
        // The row's number is RowNumberText(ordr + offset) and only its naming column is set, so
        // it has no cell values to export.
        exec(QStringLiteral("insert into %1 (%1_ID, PASSPORT_ID, POK_VERSION, ORDR, NUM_ROW, FIXED, TABLE_VERSION, %2) "
                            "values (gen_id(GEN_%1_ID, 1), %3, %4, %5, '%6', 0, 0, %7)")
                 .arg(QLatin1String(s.table), QLatin1String(c.nameColumn))
                 .arg(source)
                 .arg(s.indicator)
                 .arg(c.ordr)
                 .arg(TAddedRowListFrame::RowNumberText(c.ordr + s.offset), QLatin1String(c.name)));
        const QByteArray file = exportWith(source, classes);

        const int target = newPassport(s.branch);
        importWith(target, classes, file);
        const QString select = QStringLiteral("select NUM_ROW, ORDR, %1 from %2 where PASSPORT_ID = %3 and POK_VERSION = %4")
                                   .arg(QLatin1String(c.nameColumn), QLatin1String(s.table));
        const QStringList expected = rows(select.arg(source).arg(s.indicator));
        // Exactly one added row in the source; the target must match it after one import and again
        // after two.
        ASSERT_EQ(expected.size(), 1);
        EXPECT_EQ(rows(select.arg(target).arg(s.indicator)), expected);
        // Imported again: found, not doubled.
        importWith(target, classes, file);
        EXPECT_EQ(rows(select.arg(target).arg(s.indicator)), expected);
    }
    EXPECT_TRUE(logLines().isEmpty()) << logLines().join('\n').toStdString();
}

TEST_F(AddedRowsTest, ARowWhoseNumberWouldPassNinetyNineIsLoggedAndSkipped)
{
    const int passport = newPassport(7);
    auto f = openFrame(QStringLiteral("TS13_TURFrame"), passport);
    // The row given 100 is refused with one log line; the row given 99 is stored as number "99" at
    // order 99.
    f->ImportXml(QStringLiteral("5"), 41662, 41668, 0, 100, QStringLiteral("Маршрут"), QString(), 0);
    f->ImportXml(QStringLiteral("6"), 41662, 41668, 0, 99, QStringLiteral("Маршрут"), QString(), 0);
    // The commit makes the imported row visible to the fixture's own queries.
    f->UpdTran->commit();
    EXPECT_EQ(addedRows(sectionOf(QStringLiteral("TS13_TURFrame")), passport), QStringLiteral("99:99"));
    EXPECT_EQ(logLines().size(), 1);
    EXPECT_EQ(f->ImportRefusals(), 1); // the import names it at its end
}

// ---------------------------------------------------------------- copy to the next year

TEST_F(AddedRowsTest, TheCopyToTheNextYear)
{
    // Two added rows per section; CloneData copies the rows to the next passport, compared on
    // number, order, indicator and FIXED.
    for (const Section& s : kSections) {
        SCOPED_TRACE(s.cls);
        const int passport = newPassport(s.branch);
        auto f = openFrame(QLatin1String(s.cls), passport);
        f->AddActionExecute();
        f->AddActionExecute();
        const int next = newPassport(s.branch);
        f->CloneData(next);
        const QString all = QStringLiteral("select NUM_ROW, ORDR, POK_VERSION, FIXED from %1 where PASSPORT_ID = %2 order by ORDR")
                                .arg(QLatin1String(s.table));
        QStringList expected = rows(all.arg(passport));
        // For TS13_TURFrame no row at all may reach the next passport.
        if (s.indicator == 41668)
            expected.clear(); // the routes are that year's own
        EXPECT_EQ(rows(all.arg(next)), expected);
    }
    // The upper utilities grid too, values included.
    const int passport = newPassport(4);
    auto upper = openFrame(QStringLiteral("TS10_1Frame"), passport);
    // A value and a changed name are written into the upper utilities grid and reread, so the copy
    // must carry the stored values and not defaults.
    exec(QStringLiteral("update S10_1 set POK_VAL_N = 5, POK_NAME = 'Старое имя' where PASSPORT_ID = %1").arg(passport));
    upper->RefreshActionExecute();
    const int next = newPassport(4);
    upper->CloneData(next);
    const QString all = QStringLiteral("select POK_NAME, NUM_ROW, ORDR, POK_VAL_N from S10_1 where PASSPORT_ID = %1 order by ORDR");
    EXPECT_EQ(rows(all.arg(next)), rows(all.arg(passport)));
}

// ---------------------------------------------------------------- section checks

TEST_F(AddedRowsTest, CapacityCheckMessages)
{
    // Each case fills some cells by SQL; valid is the expected IsValid answer and messages the
    // exact text GetCheckMessages gives, one line per missing cell, each ending in "\n\r".
    struct Case {
        const char* what;
        int added;          // added rows besides the two leading rows
        const char* update; // applied to the passport's rows
        bool valid;
        const char* messages;
    };
    const QList<Case> cases = {
        {"two rows, first filled", 0, "update S2 set POK_UNIT = 1002, POK_PLAN = 1, POK_FACT = 1 where ORDR = 0", true, ""},
        {"two rows, unit missing", 0, "update S2 set POK_PLAN = 1, POK_FACT = 1 where ORDR = 0", false,
         "В строке 02 не заполнена единица измерения\n\r"},
        {"two rows, nothing", 0, "update S2 set POK_NAME = POK_NAME where 1 = 0", false,
         "В строке 02 не заполнена единица измерения\n\rВ строке 02 не заполнена плановая мощность\n\r"
         "В строке 02 не заполнена фактическая мощность\n\r"},
        {"added row complete", 1,
         "update S2 set POK_UNIT = 1002, POK_PLAN = 1, POK_FACT = 1 where (ORDR = 0 or POK_VERSION = 7720)", true, ""},
        {"added row without name", 1,
         "update S2 set POK_UNIT = 1002, POK_PLAN = 1, POK_FACT = 1, POK_NAME = iif(ORDR = 2, '', POK_NAME) where ORDR in (0, 2)",
         false, "В строке 02 не заполнено название подразделения\n\r"},
        {"added row empty", 1, "update S2 set POK_UNIT = 1002, POK_PLAN = 1, POK_FACT = 1 where ORDR = 0", false,
         "В строке 02 не заполнена единица измерения\n\rВ строке 02 не заполнена плановая мощность\n\r"
         "В строке 02 не заполнена фактическая мощность\n\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int passport = newPassport(4);
        auto opened = openFrame(QStringLiteral("TS2Frame"), passport);
        auto* f = static_cast<TS2Frame*>(opened.get());
        for (int i = 0; i < c.added; ++i)
            f->AddActionExecute();
        // The passport filter is appended to each update: "where 1 = 0" becomes "where 1 = 0 and
        // PASSPORT_ID = n", which changes nothing.
        exec(QString::fromUtf8(c.update) + QStringLiteral(" and PASSPORT_ID = %1").arg(passport));
        f->RefreshActionExecute();
        EXPECT_EQ(f->IsValid(), c.valid);
        // "old" is preset to show that the check messages replace the text; a valid section leaves
        // it empty.
        QString text = QStringLiteral("old");
        f->GetCheckMessages(text);
        EXPECT_EQ(text, QString::fromUtf8(c.messages));
    }
}

TEST_F(AddedRowsTest, CapacityFirstRowNameAndColours)
{
    const int passport = newPassport(4);
    auto opened = openFrame(QStringLiteral("TS2Frame"), passport);
    auto* f = static_cast<TS2Frame*>(opened.get());
    f->AddActionExecute();
    ui::DataGridModel* model = f->DataGrid->model();
    // Column 2, the name, is read only in the first row and editable in the added row at index 2.
    EXPECT_FALSE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(2, 2)) & Qt::ItemIsEditable);
    // Empty required cells: the unit and capacities in the required colour, an empty name in light pink.
    exec(QStringLiteral("update S2 set POK_NAME = '' where PASSPORT_ID = %1 and ORDR = 2").arg(passport));
    f->RefreshActionExecute();
    // Asks the frame for the paint parameters of a cell in row 2 and returns its background.
    const auto background = [&](int column) {
        ui::CellParams params;
        params.grid = f->DataGrid;
        params.row = 2;
        params.column = column;
        f->DataGridGetCellParams(params);
        return params.background;
    };
    EXPECT_EQ(background(2), TS2Frame::EmptyNameColor());
    EXPECT_EQ(background(4), RequiredColor);
    EXPECT_EQ(background(5), RequiredColor);
    // Only the 17 units of capacity are offered.
    EXPECT_EQ(f->UnitsQuery->recordCount(), TS2Frame::UnitIds.size());
}

TEST_F(AddedRowsTest, CapacityShowsAStoredUnitOutsideTheChoosableOnesByItsName)
{
    const int passport = newPassport(4);
    auto opened = openFrame(QStringLiteral("TS2Frame"), passport);
    auto* f = static_cast<TS2Frame*>(opened.get());
    QStringList offered;
    for (int id : TS2Frame::UnitIds)
        offered << QString::number(id);
    // Units stored in TBL_UNITS but not offered by UnitIds; the test needs at least one.
    const QStringList other =
        rows(QStringLiteral("select ID || '|' || NAME from TBL_UNITS where ID not in (%1) order by ID").arg(offered.join(',')));
    ASSERT_FALSE(other.isEmpty());
    const QString id = other[0].section('|', 0, 0), name = other[0].section('|', 1);
    const QString chosen = rows(QStringLiteral("select NAME from TBL_UNITS where ID = %1").arg(TS2Frame::UnitIds[0])).value(0);
    // Row 0 gets that unit and row 1 an offered one.
    exec(QStringLiteral("update S2 set POK_UNIT = %1 where PASSPORT_ID = %2 and ORDR = 0").arg(id).arg(passport));
    exec(QStringLiteral("update S2 set POK_UNIT = %1 where PASSPORT_ID = %2 and ORDR = 1").arg(TS2Frame::UnitIds[0]).arg(passport));
    f->RefreshActionExecute();
    ui::DataGridModel* model = f->DataGrid->model();
    const struct {
        int row;
        QString shown;
    } cases[] = {{0, name}, {1, chosen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ui::CellParams params;
        params.grid = f->DataGrid;
        params.row = c.row;
        params.column = 4;
        // The model's display text goes in; DataGridGetCellParams must turn the stored id into the
        // unit's name in both rows and must not paint the cell as required.
        params.text = model->data(model->index(c.row, 4), Qt::DisplayRole).toString();
        f->DataGridGetCellParams(params);
        EXPECT_EQ(params.text, c.shown);
        EXPECT_NE(params.background, RequiredColor); // a unit is there
    }
    // The grid's own exports write the unit as the grid shows it.
    const ui::ExportTable table = f->DataGrid->exportTable();
    // The grid export finds the unit column by its title and must hold the same names the cells
    // show.
    const int unitAt = int(table.titles.indexOf(f->DataGrid->column(4).title));
    ASSERT_GE(unitAt, 0);
    ASSERT_GE(table.rows.size(), 2);
    EXPECT_EQ(table.rows[0][unitAt].text, name);
    EXPECT_EQ(table.rows[1][unitAt].text, chosen);
}

TEST_F(AddedRowsTest, LicenceDatesAndThePicker)
{
    const int passport = newPassport(4);
    auto opened = openFrame(QStringLiteral("TS3Frame"), passport);
    auto* f = static_cast<TS3Frame*>(opened.get());
    struct Case {
        const char* typed;
        bool accepted;
    };
    // Dates are typed dd.mm.yyyy whatever the system locale.
    const QString sep = QStringLiteral(".");
    // An empty text is accepted; 31.02 is no date; ISO order and an unpadded day or month are
    // refused.
    const QList<Case> cases = {{"", true}, {"01.02.2012", true}, {"31.02.2012", false}, {"2012-02-01", false}, {"1.2.2012", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString typed = QString::fromUtf8(c.typed).replace(QLatin1Char('.'), sep);
        ui::UpdateDataArgs args;
        args.text = typed;
        asked.clear();
        f->CheckDate(args);
        EXPECT_EQ(args.accept, c.accepted);
        EXPECT_EQ(asked.size(), c.accepted ? 0 : 1);
        if (!c.accepted) {
            // The refusal text must equal DateMessage's and also the literal wording below, so the
            // two agree.
            EXPECT_EQ(asked[0].text, TS3Frame::DateMessage(typed));
            EXPECT_EQ(asked[0].text, QStringLiteral("Значение \"%1\" не соотвествует формату\n\rдаты (дд.мм.гггг)").arg(typed));
        }
    }

    // The picker: Cancel, the title row and an empty list write nothing; a choice is written.
    int answerPicker = ui::mrCancel;
    QVariant chosen = 3;
    int shown = 0;
    // Replaces the modal picker: counts the calls, and on Ok writes the chosen id into
    // DictFindResult as a real choice would.
    TS3Frame::ShowPicker = [&](QDialog*) {
        ++shown;
        if (answerPicker == ui::mrOk)
            DictFindResult = chosen;
        return answerPicker;
    };
    // When the test ends, the picker shows its dialog modally again.
    const auto restore = qScopeGuard([] { TS3Frame::ShowPicker = [](QDialog* d) { return ui::ExecModal(d); }; });
    // On the title row PickActivity must open no picker.
    f->Query->setRecNo(0); // the title row
    f->PickActivity();
    EXPECT_EQ(shown, 0);
    f->AddActionExecute();
    ASSERT_EQ(f->Query->field(QStringLiteral("POK_VERSION")).asInteger(), 8006);
    // 77 is left in DictFindResult, so a Cancel that wrote it would show in OKVED_ID.
    DictFindResult = 77;
    f->PickActivity();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(f->Query->field(QStringLiteral("OKVED_ID")).isNull());
    answerPicker = ui::mrOk;
    f->PickActivity();
    EXPECT_EQ(f->Query->field(QStringLiteral("OKVED_ID")).asInteger(), 3);
    // RowName must name the row by activity 3.
    EXPECT_EQ(f->RowName(*f->Query, f->Query->recNo()), QStringLiteral("Деятельность гостиниц с ресторанами"));
}

// Dates are typed dd.mm.yyyy whatever the system locale (the C locale's short
// date form has a blank for a separator); a date the check accepts is stored,
// any other is refused with the message and never stored as an empty date.
TEST_F(AddedRowsTest, LicenceDatesUnderTheCLocale)
{
    // The default locale is saved, set to C, and restored when the test ends.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    const auto restoreLocale = qScopeGuard([&] { QLocale::setDefault(before); });
    const int passport = newPassport(4);
    auto opened = openFrame(QStringLiteral("TS3Frame"), passport);
    auto* f = static_cast<TS3Frame*>(opened.get());
    struct Case {
        const char* typed;
        const char* stored; // nullptr: refused, nothing written
    };
    const QList<Case> cases = {{"01.02.2012", "2012-02-01"}, {"01 02 2012", nullptr}, {"01/02/2012", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case types into a new row's start date through the grid model, as an editor would.
        f->AddActionExecute();
        const int ordr = f->Query->field(QStringLiteral("ORDR")).asInteger();
        asked.clear();
        ui::DataGridModel* m = f->DataGrid->model();
        m->setData(m->index(f->Query->recNo(), f->DataGrid->columnIndex(QStringLiteral("LIC_BEGDATE"))),
                   QString::fromUtf8(c.typed), Qt::EditRole);
        // An accepted text asks nothing; a refused one gives one message.
        EXPECT_EQ(asked.size(), c.stored ? 0 : 1);
        if (f->Query->state() != db::DataState::Browse)
            f->Query->post(); // a refused text never reached the field
        f->SaveData();
        // The stored date is read back as text, "null" when empty; for example "01.02.2012" must
        // be stored as 2012-02-01.
        const QStringList got =
            rows(QStringLiteral("select coalesce(cast(LIC_BEGDATE as varchar(10)), 'null') from S3 where PASSPORT_ID = %1 and ORDR = %2")
                     .arg(passport)
                     .arg(ordr));
        EXPECT_EQ(got, QStringList{QLatin1String(c.stored ? c.stored : "null")});
    }
}

TEST_F(AddedRowsTest, FacilityTotals)
{
    struct Case {
        const char* table;
        int branch;
        const char* cls;
        int totalIndicator;
    };
    // Two facility tables, each with the indicator of its own total row.
    for (const Case& c : {Case{"S11_FKS", 5, "TS11_FKSFrame", 42736}, Case{"S13_EDUX_2", 2, "TS13_EDUX_2Frame", 42620}}) {
        SCOPED_TRACE(c.cls);
        const int passport = newPassport(c.branch);
        auto f = openFrame(QLatin1String(c.cls), passport);
        const QString total = QStringLiteral("select %2 from %1 where PASSPORT_ID = %3 and POK_VERSION = %4")
                                  .arg(QLatin1String(c.table));
        // A new passport's total row already has KIND_ORG_ID 9001.
        EXPECT_EQ(rows(total.arg(QStringLiteral("KIND_ORG_ID")).arg(passport).arg(c.totalIndicator)), QStringList{"9001"});
        for (int i = 0; i < 3; ++i)
            f->AddActionExecute();
        const QString set = QStringLiteral("update %1 set NUMBER_MEST = %2, TIME_VISIT = %3, NUMBER_VISIT = %4, KIND_ORG_ID = %5 "
                                           "where PASSPORT_ID = %6 and ORDR = %7");
        // Facility 1 gets 10 places, visit time 1.5 and 2000000000 visits; facility 2 gets 20, 2
        // and 2000000000; facility 3 gets only nulls.
        exec(set.arg(QLatin1String(c.table)).arg("10").arg("1.5").arg("2000000000").arg(5001).arg(passport).arg(1));
        exec(set.arg(QLatin1String(c.table)).arg("20").arg("2").arg("2000000000").arg(5002).arg(passport).arg(2));
        exec(set.arg(QLatin1String(c.table)).arg("null").arg("null").arg("null").arg(5003).arg(passport).arg(3));
        f->RefreshActionExecute();
        // Saving writes the totals: places 10 + 20 = 30; visit time the average of 1.5 and 2,
        // 1.75, with the null skipped; visits 2 × 2000000000 = 4000000000, beyond 32 bits; and
        // NUMBER_PEOPLE 0, since no row fills it.
        f->SaveData();
        // Sums, the average of the visit time, 0 for an empty sum, beyond 32-bit hundredths.
        EXPECT_EQ(rows(total.arg(QStringLiteral("NUMBER_MEST || '|' || TIME_VISIT || '|' || NUMBER_VISIT || '|' || NUMBER_PEOPLE"))
                           .arg(passport).arg(c.totalIndicator)),
                  QStringList{"30|1.75|4000000000|0"});
        // The total row is locked and shaded, and never deleted.
        ASSERT_TRUE(f->Query->locate(QStringLiteral("POK_VERSION"), {c.totalIndicator}));
        const int row = f->Query->recNo();
        // Columns 1 and 3 of the total row refuse editing, and column 4 is painted in the shade
        // colour.
        EXPECT_FALSE(f->CellEditable(row, 1));
        EXPECT_FALSE(f->CellEditable(row, 3));
        ui::CellParams params;
        params.grid = f->DataGrid;
        params.row = row;
        params.column = 4;
        f->DataGridGetCellParams(params);
        EXPECT_EQ(params.background, RowRoles::ShadeColor());
        // Delete on the total row must leave exactly one total row.
        f->DellActionExecute();
        EXPECT_EQ(rows(total.arg(QStringLiteral("count(*)")).arg(passport).arg(c.totalIndicator)), QStringList{"1"});
        // The kinds' list stays whole after the total row was current.
        EXPECT_GT(Data->KINDORGQuery->recordCount(), 10);
        // Delete the middle facility: renumbered at once, totals follow.
        goToAdded(*f, 1);
        // The middle facility, order 2, goes: order 3 becomes order 2 with number "01", and the
        // total places drop to 10, since facility 3 has none.
        f->DellActionExecute();
        EXPECT_EQ(addedRows(sectionOf(QLatin1String(c.cls)), passport), QStringLiteral("00:1 01:2"));
        EXPECT_EQ(rows(total.arg(QStringLiteral("NUMBER_MEST")).arg(passport).arg(c.totalIndicator)), QStringList{"10"});

        // Opened again, the last facility is current, not the locked total row.
        f->SaveData();
        // A reopened frame stands on its last record, the second facility, numbered "01".
        auto again = openFrame(QLatin1String(c.cls), passport);
        EXPECT_EQ(again->Query->recNo(), again->Query->recordCount() - 1);
        EXPECT_EQ(again->Query->field(QStringLiteral("NUM_ROW")).asString(), QStringLiteral("01"));
    }
}

TEST_F(AddedRowsTest, FacilityChecksAreTheSameInBothSectionsButForTheHoursTyped)
{
    // What is stored and posted: refused with the column's message, painted bold red.
    const struct {
        const char* field;
        const char* stored;
        QString message;
    } posts[] = {
        {"TIME_VISIT", "-5", Decimal2FormatMsg}, {"POTOK", "-7", IntegerFormatMsg},
        {"NUMBER_MEST", "-1", IntegerFormatMsg}, {"NUMBER_HOURS", "-2,5", Decimal2FormatMsg},
        {"NUMBER_MEROP", "3", {}},              {"TIME_VISIT", "1,75", {}},
    };
    // What is typed into the hours: section 13 of education takes a trailing separator.
    const struct {
        const char* cls;
        const char* typed;
        bool kept;
    } hours[] = {
        {"TS11_FKSFrame", "12,", false}, {"TS13_EDUX_2Frame", "12,", true},
        {"TS11_FKSFrame", "1,555", false}, {"TS13_EDUX_2Frame", "1,555", false},
    };
    for (const char* cls : {"TS11_FKSFrame", "TS13_EDUX_2Frame"}) {
        SCOPED_TRACE(cls);
        const Section& s = sectionOf(QLatin1String(cls));
        auto f = openFrame(QLatin1String(cls), newPassport(s.branch));
        f->AddActionExecute();
        // Each field gets a text as stored. With a message, post must throw and ask that message
        // once; without one, post succeeds and asks nothing.
        for (const auto& c : posts) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.field, c.stored).toStdString());
            goToAdded(*f, 0);
            asked.clear();
            f->Query->edit();
            f->Query->field(QLatin1String(c.field)).setAsString(QString::fromUtf8(c.stored));
            ui::CellParams params;
            params.grid = f->DataGrid;
            params.row = f->Query->recNo();
            params.column = f->DataGrid->columnIndex(QLatin1String(c.field));
            params.font = f->DataGrid->font();
            // The paint parameters are read while the bad value is in the field, before post, so
            // the bold red painting can be checked.
            f->DataGridGetCellParams(params);
            if (c.message.isEmpty()) {
                EXPECT_NO_THROW(f->Query->post());
                EXPECT_TRUE(asked.isEmpty());
                EXPECT_FALSE(params.font.bold());
            } else {
                EXPECT_ANY_THROW(f->Query->post());
                ASSERT_EQ(asked.size(), 1);
                EXPECT_EQ(asked[0].text, c.message);
                EXPECT_TRUE(params.font.bold());
                EXPECT_EQ(params.foreground, QColor(255, 0, 0));
                // Cancel ends the edit, so the next case starts from browse state.
                f->Query->cancel();
            }
        }
        // Texts typed into the hours through the grid model, only for the current class; kept
        // means the field holds a value afterwards and nothing was asked.
        for (const auto& h : hours) {
            if (QLatin1String(h.cls) != QLatin1String(cls))
                continue;
            SCOPED_TRACE(h.typed);
            goToAdded(*f, 0);
            asked.clear();
            ui::DataGridModel* m = f->DataGrid->model();
            m->setData(m->index(f->Query->recNo(), f->DataGrid->columnIndex(QStringLiteral("NUMBER_HOURS"))),
                       QString::fromUtf8(h.typed), Qt::EditRole);
            EXPECT_EQ(!f->Query->field(QStringLiteral("NUMBER_HOURS")).isNull(), h.kept);
            EXPECT_EQ(asked.size(), h.kept ? 0 : 1);
            // Each typed text is cancelled before the next one.
            f->Query->cancel();
        }
    }
}

TEST_F(AddedRowsTest, SuppliersAreTypedIntoTheirCells)
{
    const int passport = newPassport(4);
    // A shown, active window is needed for focus and key events to reach the grid.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* f = new TS10_2Frame(&window);
    layout->addWidget(f);
    window.show();
    QApplication::setActiveWindow(&window);
    f->Open(passport);
    f->AddActionExecute();
    // The query stands on the last record, the new supplier.
    f->Query->last();
    QTableView* view = f->DataGrid->view();

    // Keys that the rule of dictionary-only rows would swallow pass here.
    for (const auto& [key, text] : {std::pair{int(Qt::Key_A), QStringLiteral("Г")}, std::pair{int(Qt::Key_F2), QString()},
                                    std::pair{int(Qt::Key_Left), QString()}}) {
        SCOPED_TRACE(key);
        bool swallow = false;
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        // DataGridKeyDown must leave swallow false for a letter, for F2 and for Left.
        f->DataGridKeyDown(&e, swallow);
        EXPECT_FALSE(swallow);
    }
    // A letter typed on the name opens its editor with the letter.
    f->DataGrid->setSelectedField(QStringLiteral("POK_NAME"));
    view->setFocus();
    QApplication::processEvents();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("Г"));
    // The letter sent to the view must open a line editor that already holds it.
    QApplication::sendEvent(view, &letter);
    QApplication::processEvents();
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Г"));
    // F2 on the resource kind opens its list editor.
    f->DataGrid->setSelectedField(QStringLiteral("POK_VAL"));
    view->setFocus();
    QApplication::processEvents();
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    // F2 on POK_VAL must put the grid into editing.
    QApplication::sendEvent(view, &f2);
    QApplication::processEvents();
    EXPECT_TRUE(f->DataGrid->editing());
}

TEST_F(AddedRowsTest, PaidServicesCommitEachPost)
{
    const int passport = newPassport(4);
    auto f = openFrame(QStringLiteral("TS6Frame"), passport);
    f->AddActionExecute();
    // One post of "5,2" into NDS commits at once: the update transaction is no longer active and
    // the table holds 5.2.
    f->Query->edit();
    f->Query->field(QStringLiteral("NDS")).setAsString(QStringLiteral("5,2"));
    f->Query->post();
    EXPECT_FALSE(f->UpdTran->active());
    EXPECT_EQ(rows(QStringLiteral("select NDS from S6 where PASSPORT_ID = %1 and POK_VERSION = 11062").arg(passport)),
              QStringList{"5.2"});
    // Two decimals are refused with the one-decimal message.
    asked.clear();
    f->Query->edit();
    f->Query->field(QStringLiteral("NDS")).setAsString(QStringLiteral("5,25"));
    // "5,25" throws on post and asks once with Decimal1FormatMsg; cancel then ends the edit.
    EXPECT_ANY_THROW(f->Query->post());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, Decimal1FormatMsg);
    f->Query->cancel();
}

// The lookup cells drop down their lists under the columns' titles and widths,
// several rows at a time; the activity code's list opens as soon as it is edited.
TEST_F(AddedRowsTest, LookupCellsDropDownTheirTitledColumns)
{
    // Per case: the grid column, the list's column titles and widths, the least list width, and
    // whether the list opens at once on edit.
    const struct {
        const char* cls;
        int column;
        QStringList titles;
        QList<int> widths; // 0: fitted
        int minListWidth;
        bool opensAtOnce;
    } cases[] = {
        {"TS3Frame", 1, {QStringLiteral("Код\n1"), QStringLiteral("Наименование\n2")}, {75, 350}, 375, false},
        {"TS3Frame", 3, {QStringLiteral("Код\n1"), QStringLiteral("Наименование\n2")}, {75, 300}, 375, true},
        {"TS2Frame", 4, {QStringLiteral("Наименование")}, {250}, 350, false},
        {"TS10_2Frame", 3, {QStringLiteral("Наименование")}, {0}, 0, false},
    };
    // A shown, active host of 1000 × 600 with a layout; each case's frame is added to it.
    host->resize(1000, 600);
    new QVBoxLayout(host.get());
    host->show();
    QApplication::setActiveWindow(host.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " column " + std::to_string(c.column));
        auto f = openFrame(QLatin1String(c.cls), newPassport(4));
        host->layout()->addWidget(f.get());
        f->AddActionExecute();
        goToAdded(*f, 0);
        f->DataGrid->setSelectedColumn(c.column);
        f->DataGrid->setFocus();
        f->DataGrid->editCurrentCell();
        QApplication::processEvents();
        // A QPointer turns null if the editor is destroyed, which the check after showPopup relies
        // on.
        QPointer<QComboBox> box = f->DataGrid->view()->findChild<QComboBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->view()->isVisible(), c.opensAtOnce);
        auto* tree = qobject_cast<QTreeView*>(box->view());
        ASSERT_NE(tree, nullptr);
        for (int i = 0; i < c.titles.size(); ++i) {
            // List columns start at header section 1 and each title must match; every column but
            // the last has its exact width, and the last may be wider.
            EXPECT_EQ(box->model()->headerData(i + 1, Qt::Horizontal).toString(), c.titles[i]);
            // The last column takes what the list has over.
            if (c.widths[i] > 0 && i + 1 < c.titles.size())
                EXPECT_EQ(tree->header()->sectionSize(i + 1), c.widths[i]);
            else if (c.widths[i] > 0)
                EXPECT_GE(tree->header()->sectionSize(i + 1), c.widths[i]);
        }
        EXPECT_GE(tree->minimumWidth(), c.minListWidth);
        box->showPopup();
        QApplication::processEvents();
        ASSERT_TRUE(box) << "the editor closed when its list dropped down";
        int readable = 0;
        // Counts the list rows whose column-1 cell has height and lies wholly inside the viewport;
        // at least 3 must be readable at once.
        for (int r = 0; r < box->count(); ++r) {
            const QRect cell = tree->visualRect(box->model()->index(r, 1));
            readable += cell.height() > 0 && tree->viewport()->rect().contains(cell);
        }
        EXPECT_GE(readable, 3);
        // The popup is hidden and the focus given back to the view before the next case.
        box->hidePopup();
        f->DataGrid->view()->setFocus();
        QApplication::processEvents();
    }
}

// "Добавить" after Enter has left the grid at its end: the focus goes back into
// the grid, on the new row's first cell that takes a value, so that a name typed
// next lands in the new row and Tab and Enter move on in the grid instead of
// walking into the tool bar (where Enter would press "Удалить").
TEST_F(AddedRowsTest, AfterAddTheFocusIsOnTheNewRowsFirstEditableCell)
{
    // Per case: the field that must be selected after Add, and whether a name typed there is
    // stored.
    struct Case {
        const char* cls;
        const char* field; // the first editable cell of a new row
        bool typed;        // a name typed there is stored
    } cases[] = {
        {"TS2Frame", "POK_NAME", true},
        {"TS6Frame", "POK_NAME", true},
        {"TS10_2Frame", "POK_NAME", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        const Section& s = sectionOf(QLatin1String(c.cls));
        const int passport = newPassport(s.branch);
        // The frame sits on a page of a tab widget, as in the editor, so the focus has somewhere
        // to go when it leaves the grid.
        QTabWidget tabs;
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        std::unique_ptr<TBaseFrame> base(CreateSectionFrame(QLatin1String(c.cls), page));
        auto* f = qobject_cast<TAddedRowListFrame*>(base.release());
        ASSERT_NE(f, nullptr);
        layout->addWidget(f);
        tabs.addTab(page, QStringLiteral("Раздел"));
        tabs.resize(900, 500);
        tabs.show();
        QApplication::setActiveWindow(&tabs);
        f->Open(passport);
        f->AddActionExecute(); // a row before: Enter leaves the grid from its last cell
        asked.clear();

        // Enter in the last cell of the last row: out of the grid.
        f->Query->last();
        // The last visible column, searched from the right.
        int lastColumn = f->DataGrid->columnCount() - 1;
        while (lastColumn > 0 && !f->DataGrid->column(lastColumn).visible)
            --lastColumn;
        f->DataGrid->setSelectedColumn(lastColumn);
        f->DataGrid->view()->setFocus();
        QApplication::processEvents();
        // Return there must move the focus out of the grid.
        QTest::keyClick(f->DataGrid->view(), Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_FALSE(f->DataGrid->isAncestorOf(QApplication::focusWidget()));

        const int rowsBefore = f->Query->recordCount();
        // Add through the tool button, as a user would press it, must add one row and put the
        // focus back in the grid.
        f->AddButton->click();
        QApplication::processEvents();
        ASSERT_EQ(f->Query->recordCount(), rowsBefore + 1);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == f->DataGrid || f->DataGrid->isAncestorOf(focus)))
            << (focus ? focus->metaObject()->className() : "none");
        // The current row is the new one, whose order is one below NextOrdr, and the selected
        // field is the first editable one.
        EXPECT_EQ(f->Query->field(QStringLiteral("ORDR")).asInteger(), f->NextOrdr() - 1); // the new row
        EXPECT_EQ(f->DataGrid->selectedField(), QLatin1String(c.field));

        if (c.typed && focus) {
            // Each character goes to whichever widget has the focus, so the first key opens the
            // editor and the rest type into it; Tab closes it, and SaveData must then store
            // "Workshop" at that order.
            for (const char ch : QByteArrayLiteral("Workshop")) // the first key opens the cell's editor
                QTest::keyClick(QApplication::focusWidget(), ch);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            f->SaveData();
            EXPECT_EQ(rows(QStringLiteral("select POK_NAME from %1 where PASSPORT_ID = %2 and ORDR = %3")
                               .arg(QLatin1String(s.table))
                               .arg(passport)
                               .arg(f->NextOrdr() - 1)),
                      QStringList{QStringLiteral("Workshop")});
        }
        // No message may appear along the way.
        EXPECT_TRUE(asked.isEmpty()) << asked.value(0).text.toStdString();
        // The frame is deleted at the end of each case, while tabs still exists.
        delete f;
    }
}

TEST_F(AddedRowsTest, UtilitiesKeysMoveTheFocus)
{
    const int passport = newPassport(4);
    QTabWidget tabs;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Both utilities grids on one page of a tab widget, as section 10 shows them.
    auto* upper = new TS10_1Frame(page);
    auto* lower = new TS10_2Frame(page);
    layout->addWidget(upper);
    layout->addWidget(lower);
    tabs.addTab(page, QStringLiteral("Раздел 10"));
    tabs.show();
    QApplication::setActiveWindow(&tabs);
    upper->Open(passport);
    lower->Open(passport);
    lower->AddActionExecute();

    // Letters do not reach the upper grid.
    bool swallow = false;
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // The upper grid swallows a letter but lets a digit through.
    upper->DataGridKeyDown(&letter, swallow);
    EXPECT_TRUE(swallow);
    swallow = false;
    QKeyEvent digit(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    upper->DataGridKeyDown(&digit, swallow);
    EXPECT_FALSE(swallow);

    // Tab in the last cell of the upper grid: into the suppliers.
    upper->Query->last();
    // Tab on POK_VAL_S of the last upper row is swallowed and puts the focus into the supplier
    // grid.
    upper->DataGrid->setSelectedField(QStringLiteral("POK_VAL_S"));
    swallow = false;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    upper->DataGridKeyDown(&tab, swallow);
    EXPECT_TRUE(swallow);
    EXPECT_TRUE(lower->DataGrid->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == lower->DataGrid);

    // Enter in the resource kind of the last supplier: to the tab strip.
    lower->Query->last();
    // Return on POK_VAL of the last supplier is swallowed and moves the focus to the tab strip:
    // the tab widget itself, or a child of it outside the page.
    lower->DataGrid->setSelectedField(QStringLiteral("POK_VAL"));
    swallow = false;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    lower->DataGridKeyDown(&enter, swallow);
    EXPECT_TRUE(swallow);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == &tabs || (tabs.isAncestorOf(focus) && !page->isAncestorOf(focus))); // the tab strip
}

} // namespace

namespace {

TEST_F(AddedRowsTest, LicenceHelpComesFromTheSectionsTableForFiveSeconds)
{
    const int passport = newPassport(4);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* f = new TS3Frame(&window);
    layout->addWidget(f);
    window.show();
    QApplication::setActiveWindow(&window);
    // The finder is replaced to return this window, and restored when the test ends.
    const auto finder = TFRGridBaseFrame::ActivePassportFormFinder;
    const auto restore = qScopeGuard([finder] { TFRGridBaseFrame::ActivePassportFormFinder = finder; });
    TFRGridBaseFrame::ActivePassportFormFinder = [&window] { return &window; };
    f->Open(passport);
    f->AddActionExecute();
    // Whatever the row's own table, the help of table 7976 is shown, for 5000 ms.
    exec(QStringLiteral("update S3 set TABLE_VERSION = 1 where PASSPORT_ID = %1").arg(passport));
    // The row's TABLE_VERSION was set to 1, so a lookup by the row's own table would find nothing.
    // A text of 100 letters is stored as help message 1 for table 7976, indicator 8006, column
    // LIC_SN.
    const QString text = QString(100, QLatin1Char('s'));
    exec(QStringLiteral("insert into tbl_helpmsg (msg_id, msg) values (1, '%1')").arg(text));
    exec(QStringLiteral("insert into tbl_helpmsg_coord (table_version, pok_version, col_name, msg_id) values (7976, 8006, 'LIC_SN', 1)"));
    f->RefreshActionExecute();
    f->Query->last();
    f->DataGrid->setSelectedField(QStringLiteral("LIC_SN"));
    f->DataGrid->view()->setFocus();
    // Help on LIC_SN of the new row must show that text in the balloon for 5000 ms.
    f->HelpActionExecute();
    EXPECT_EQ(f->BalloonHint->LastText(), text);
    EXPECT_EQ(f->BalloonHint->LastDuration(), 5000);
    f->Open(-1);
}

} // namespace
