// The statements of a passport's sections stay prepared while its window shows
// the passport, from one save to the next, and go with the window; the hidden
// editors of a run over many passports keep theirs from one passport to the next.
// What the program's connection holds prepared is read from MON$STATEMENTS.
#include "EditorFixture.h"

#include "passport/PassportEditorPool.h"

#include "platform/db/Statements.h"

#include <QRegularExpression>

namespace {

class KeptStatementsTest : public EditorFixture {
protected:
    // The statements the program's connection holds prepared, by identifier.
    static QMap<qlonglong, QString> prepared()
    {
        db::Transaction t(Data->Db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                     QStringLiteral("nowait"), QStringLiteral("read")});
        db::Dataset q(Data->Db, &t);
        q.setSQL(QStringLiteral("select MON$STATEMENT_ID, MON$SQL_TEXT from MON$STATEMENTS "
                                "where MON$ATTACHMENT_ID = current_connection and MON$SQL_TEXT not containing 'MON$'"));
        q.open();
        QMap<qlonglong, QString> out;
        for (q.first(); !q.eof(); q.next())
            out.insert(q.field(0).asInteger(), q.field(1).asString());
        q.close();
        t.commit();
        return out;
    }
    // Those whose text names the table.
    static QMap<qlonglong, QString> naming(const QMap<qlonglong, QString>& statements, const QString& table)
    {
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(table), QRegularExpression::CaseInsensitiveOption);
        QMap<qlonglong, QString> out;
        for (auto it = statements.begin(); it != statements.end(); ++it)
            if (word.match(it.value()).hasMatch())
                out.insert(it.key(), it.value());
        return out;
    }
    static std::string texts(const QMap<qlonglong, QString>& statements)
    {
        return QStringList(statements.values()).join(QStringLiteral("\n")).toStdString();
    }

    // Types a value into section 5 of the window and saves the tab.
    static void saveSection5(TPassportEditForm& editor, const QString& value)
    {
        TPassportEditFrame* frame = editor.PassportEditFrame;
        frame->PassportSectionPageControl->setCurrentIndex(5);
        db::Dataset* s5 = frame->TabFrames(5).at(0)->Query;
        ASSERT_TRUE(s5->locate(QStringLiteral("ORDR"), {4}));
        s5->edit();
        s5->field(QStringLiteral("SPEND_RF")).setAsString(value);
        editor.SaveDataBtn->click();
    }
};

TEST_F(KeptStatementsTest, ASectionPreparesItsStatementsOnceWhileItsWindowIsOpen)
{
    const int passport = addPassport(addOrg(1));
    addRow(QStringLiteral("S5"), 8702, passport, 4, QStringLiteral("SPEND_RF"), QStringLiteral("null"));
    auto editor = openEditor(passport);
    saveSection5(*editor, QStringLiteral("12,5"));
    const QMap<qlonglong, QString> first = naming(prepared(), QStringLiteral("S5"));
    // The reading, the writing of the typed row and the totals.
    ASSERT_GE(first.size(), 3) << texts(first);

    // The next saves run the very same statements.
    saveSection5(*editor, QStringLiteral("13"));
    saveSection5(*editor, QStringLiteral("14,5"));
    EXPECT_EQ(naming(prepared(), QStringLiteral("S5")), first);
    EXPECT_EQ(rows(QStringLiteral("select SPEND_RF from S5 where PASSPORT_ID = %1 and ORDR = 4").arg(passport)),
              QStringList({"14.5"}));

    // The window closed: nothing it prepared on the passport's tables is left.
    editor.reset();
    const QMap<qlonglong, QString> left = prepared();
    for (const QString& table : passportTables())
        EXPECT_TRUE(naming(left, table).isEmpty()) << table.toStdString() << ":\n" << texts(naming(left, table));
}

// Let go by the program's explicit call (after a change of the metadata), the
// statements are prepared again at the next save, which sees the change.
TEST_F(KeptStatementsTest, AfterTheMetadataChangesTheNextSaveSeesTheChange)
{
    const int passport = addPassport(addOrg(1));
    addRow(QStringLiteral("S5"), 8702, passport, 4, QStringLiteral("SPEND_RF"), QStringLiteral("null"));
    auto editor = openEditor(passport);
    saveSection5(*editor, QStringLiteral("1"));
    const QMap<qlonglong, QString> before = naming(prepared(), QStringLiteral("S5"));

    exec(QStringLiteral("create exception E_SPEND 'Не больше 100'"));
    exec(QStringLiteral("create trigger T_SPEND_LIMIT for S5 before update as begin "
                        "if (new.SPEND_RF > 100) then exception E_SPEND; end"));
    db::dropStatements(Data->Db);
    EXPECT_TRUE(naming(prepared(), QStringLiteral("S5")).isEmpty()) << texts(naming(prepared(), QStringLiteral("S5")));

    asked.clear();
    saveSection5(*editor, QStringLiteral("500"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("Не больше 100"))) << asked[0].text.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select SPEND_RF from S5 where PASSPORT_ID = %1 and ORDR = 4").arg(passport)),
              QStringList({"1"}));
    const QMap<qlonglong, QString> after = naming(prepared(), QStringLiteral("S5"));
    EXPECT_FALSE(after.isEmpty());
    for (qlonglong id : after.keys())
        EXPECT_FALSE(before.contains(id)) << after.value(id).toStdString();
}

// The hidden editors of the export and the import: what a passport's sections
// prepared serves the next passport of the branch, and goes with the pool.
TEST_F(KeptStatementsTest, PooledEditorsKeepTheirStatementsFromOnePassportToTheNext)
{
    QList<int> passports;
    for (int i = 0; i < 3; ++i) {
        passports << addPassport(addOrg(1));
        addRow(QStringLiteral("S5"), 8702, passports.last(), 4, QStringLiteral("SPEND_RF"), QString::number(i + 1));
    }
    auto pool = std::make_unique<TPassportEditorPool>();
    QList<QMap<qlonglong, QString>> seen;
    for (int passport : passports) {
        TPassportEditForm* editor = pool->Open(passport);
        // What the export does with every section before it writes it.
        for (TBaseFrame* f : editor->PassportEditFrame->SectionFrames()) {
            f->Calculate();
            f->Calculate();
        }
        pool->Release(editor);
        seen << naming(prepared(), QStringLiteral("S5"));
    }
    ASSERT_GE(seen[0].size(), 2) << texts(seen[0]);
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], seen[0]);
    for (int i = 0; i < passports.size(); ++i)
        EXPECT_EQ(rows(QStringLiteral("select SPEND_RF from S5 where PASSPORT_ID = %1 and ORDR = 4").arg(passports[i])),
                  QStringList({QString::number(i + 1)}));

    pool.reset();
    EXPECT_TRUE(naming(prepared(), QStringLiteral("S5")).isEmpty()) << texts(naming(prepared(), QStringLiteral("S5")));
}

// The dictionary lists the sections show (the yes/no list, the kinds of
// organisation...) read on the data module's read transaction without
// parameters: every frame and every window runs the one statement that
// transaction keeps, instead of preparing its own.
TEST_F(KeptStatementsTest, ADictionaryListIsPreparedOnceForEveryFrameAndWindowThatShowsIt)
{
    const QString yesNo = QStringLiteral("TBL_YES_NO");
    const int passport = addPassport(addOrg(4)); // culture: several sections show the yes/no list
    const QMap<qlonglong, QString> before = naming(prepared(), yesNo); // the data module's own
    QMap<qlonglong, QString> first;
    for (int window = 0; window < 2; ++window) {
        auto editor = openEditor(passport);
        for (TBaseFrame* f : editor->PassportEditFrame->SectionFrames())
            f->Init();
        QMap<qlonglong, QString> lists = naming(prepared(), yesNo);
        for (qlonglong id : before.keys())
            lists.remove(id);
        if (window == 0)
            first = lists;
        // One statement for each text (the yes/no list and the places' list), the
        // same in the second window as in the first.
        QStringList distinct = lists.values();
        distinct.removeDuplicates();
        EXPECT_EQ(lists.size(), distinct.size()) << texts(lists);
        EXPECT_EQ(lists, first) << texts(lists);
    }
    EXPECT_FALSE(first.isEmpty());
    // What the list shows is read as before.
    auto editor = openEditor(passport);
    for (TBaseFrame* f : editor->PassportEditFrame->SectionFrames())
        for (db::Dataset* ds : f->findChildren<db::Dataset*>(QStringLiteral("YesNoQuery")))
            if (ds->active()) {
                EXPECT_EQ(ds->recordCount(), 2);
                ASSERT_TRUE(ds->locate(QStringLiteral("ID"), {1}));
                EXPECT_EQ(ds->field(QStringLiteral("NAME")).asString(), QStringLiteral("Да"));
            }
}

} // namespace
