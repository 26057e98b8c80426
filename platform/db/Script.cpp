/*
 * Splits a script into statements and runs them one by one on a connection. statements() walks the
 * text with skipLength, so that literals, quoted names and comments are copied whole and a
 * terminator inside them never splits a statement; bare() gives the folded form used to recognise
 * SET TERM and the transaction commands. execute() carries out COMMIT, COMMIT RETAINING and
 * ROLLBACK itself on the script's transaction and sends every other statement through the
 * attachment as written. When no transaction is given, it owns one: committed at the end, rolled
 * back on any failure.
 */
#include "Script.h"

#include "Connection.h"
#include "FbInternal.h"
#include "Transaction.h"

#include <QRegularExpression>

using namespace Firebird;

namespace db {

namespace {

// Length of the literal, quoted name or comment starting at i, 0 when none starts there.
qsizetype skipLength(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    // A doubled quote is the quote itself, so 'it''s' is one literal of 7 characters; an unclosed
    // literal or name runs to the end of the text.
    if (c == u'\'' || c == u'"') {
        qsizetype j = i + 1;
        while (j < n) {
            if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        return n - i;
    }
    // The line comment stops before the newline, which stays in the statement as an ordinary
    // character.
    if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
        const qsizetype e = s.indexOf(u'\n', i);
        return (e < 0 ? n : e) - i;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        const qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
        return (e < 0 ? n : e + 2) - i;
    }
    return 0;
}

// The statement without its comments, blanks folded: for recognising commands.
QString bare(const QString& s)
{
    QString r;
    for (qsizetype i = 0; i < s.size();) {
        const qsizetype k = skipLength(s, i);
        if (k && s[i] != u'\'' && s[i] != u'"') {
            r += u' ';
            i += k;
        } else if (k) {
            r += QStringView(s).mid(i, k);
            i += k;
        } else {
            r += s[i++];
        }
    }
    return r.simplified();
}

} // namespace

Script::Script(Connection* db, Transaction* tran, QObject* parent)
    : QObject(parent)
    , db_(db)
    , tran_(tran)
{
}

void Script::setTerminator(const QString& t)
{
    if (t.trimmed().isEmpty())
        throw ClientError(QStringLiteral("The terminator must not be empty"));
    term_ = t.trimmed();
}

QString Script::terminator() const { return term_; }
void Script::setScript(const QString& text) { text_ = text; }

QStringList Script::statements() const
{
    // Matched against the folded statement, so "SET TERM ^ ;" ends at the old terminator and makes
    // "^" the new one; "SET TERM ; ^" then goes back to ";".
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    // A local copy, so SET TERM lines change the splitting of this call only and term_ keeps its
    // value.
    QString term = term_;
    QString current;
    const auto finish = [&] {
        const QString b = bare(current);
        if (!b.isEmpty()) {
            const auto m = setTerm.match(b);
            if (m.hasMatch())
                term = m.captured(1);
            else
                out << current.trimmed();
        }
        current.clear();
    };
    const QString& s = text_;
    for (qsizetype i = 0; i < s.size();) {
        // Skipped spans are checked first, so a terminator inside a literal or comment is never
        // taken as one.
        if (const qsizetype k = skipLength(s, i)) {
            current += QStringView(s).mid(i, k);
            i += k;
        } else if (QStringView(s).mid(i, term.size()) == term) {
            finish();
            i += term.size();
        } else {
            current += s[i++];
        }
    }
    // A last statement with no terminator after it is still kept.
    finish();
    return out;
}

void Script::execute()
{
    if (!db_ || !db_->connected())
        throw ClientError(QStringLiteral("The database is not connected"));
    std::unique_ptr<Transaction> own;
    Transaction* t = tran_;
    if (!t) {
        own = std::make_unique<Transaction>(db_);
        t = own.get();
    }
    const QStringList list = statements();
    try {
        for (const QString& statement : list) {
            // Upper-cased and folded, so "commit   work" is recognised like "COMMIT WORK".
            const QString command = bare(statement).toUpper();
            if (command == QLatin1String("COMMIT") || command == QLatin1String("COMMIT WORK")) {
                // On a transaction that is not active, a COMMIT or ROLLBACK does nothing.
                if (t->active())
                    t->commit();
                continue;
            }
            if (command == QLatin1String("COMMIT RETAINING") || command == QLatin1String("COMMIT WORK RETAINING")) {
                if (t->active())
                    t->commitRetaining();
                continue;
            }
            if (command == QLatin1String("ROLLBACK") || command == QLatin1String("ROLLBACK WORK")) {
                if (t->active())
                    t->rollback();
                continue;
            }
            try {
                fb::Status st;
                ITransaction* tra = t->handle();
                fb::guarded([&] {
                    const QByteArray text = db_->encode(statement);
                    // The 3 is the SQL dialect; no input or output message is passed, so ":NEW.X"
                    // and similar text reach the engine untouched.
                    db_->attachment()->execute(&st, tra, unsigned(text.size()), text.constData(), 3,
                                               nullptr, nullptr, nullptr, nullptr);
                });
            } catch (const EngineError& e) {
                // Without onError, or when it returns false, the failure goes on to the outer
                // handler.
                if (!onError || !onError(statement, e))
                    throw;
            }
        }
    } catch (...) {
        if (own)
            own->connectionClosing(); // rolls back quietly
        throw;
    }
    // The owned transaction is committed only if still active, e.g. not after a final ROLLBACK
    // already ended it.
    if (own && own->active())
        own->commit();
}

} // namespace db
