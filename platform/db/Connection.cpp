#include "Connection.h"

#include "FbInternal.h"
#include "Transaction.h"

#include "platform/text/Cp1251.h"

#include <ibase.h>

#include <QPointer>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace Firebird;

namespace db {

namespace {

// The names the engine gives character sets, as the converters know them.
QByteArray converterName(const QString& charset)
{
    const QString cs = charset.toUpper();
    if (cs.startsWith(QLatin1String("WIN125")))
        return "windows-" + cs.mid(3).toLatin1();
    if (cs == QLatin1String("KOI8R"))
        return "KOI8-R";
    if (cs == QLatin1String("DOS866"))
        return "IBM866";
    if (cs.startsWith(QLatin1String("ISO8859_")))
        return "ISO-8859-" + cs.mid(8).toLatin1();
    return {};
}

QString quoted(const QString& s)
{
    QString r = s;
    r.replace(u'\'', QLatin1String("''"));
    return u'\'' + r + u'\'';
}

} // namespace

IMaster* master()
{
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util()
{
    return master()->getUtilInterface();
}

void raise(IStatus* status)
{
    const intptr_t* v = status->getErrors();
    char buf[8192];
    buf[0] = 0;
    util()->formatStatus(buf, sizeof buf, status);
    const QString message = fb::decodeText(buf).trimmed();
    std::vector<long> codes;
    for (const intptr_t* p = v; p && *p != isc_arg_end;) {
        switch (*p) {
        case isc_arg_gds:
            if (p[1])
                codes.push_back(long(p[1]));
            p += 2;
            break;
        case isc_arg_cstring:
            p += 3;
            break;
        default:
            p += 2;
            break;
        }
    }
    if (codes.empty())
        throw ClientError(message);
    EngineError e(message, int(isc_sqlcode(v)), codes.front());
    for (size_t i = 1; i < codes.size(); ++i)
        e.addCode(codes[i]);
    throw e;
}

struct Connection::Impl {
    QString name;
    QStringList params;
    QPointer<Transaction> defaultTran;
    IAttachment* att = nullptr;
    QList<Transaction*> transactions;
    QString charset = QStringLiteral("UTF8");
    bool utf8 = true;
    // WIN1251, the database's own character set, goes through the program's table:
    // a character it cannot hold becomes "?" (the system converter would store an
    // invisible control character instead).
    bool cp1251 = false;
    mutable QStringEncoder enc;
    mutable QStringDecoder dec;

    void setCharset(const QString& cs)
    {
        charset = cs.toUpper();
        cp1251 = charset == QLatin1String("WIN1251");
        const QByteArray conv = converterName(charset);
        utf8 = conv.isEmpty() && !cp1251;
        if (!utf8 && !cp1251) {
            enc = QStringEncoder(conv.constData(), QStringEncoder::Flag::Stateless);
            dec = QStringDecoder(conv.constData(), QStringDecoder::Flag::Stateless);
            utf8 = !enc.isValid() || !dec.isValid();
        }
    }
};

Connection::Connection(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
{
}

Connection::~Connection()
{
    for (Transaction* t : std::as_const(d->transactions))
        t->releaseDatasets();
    try {
        close();
    } catch (...) {
    }
    for (Transaction* t : std::as_const(d->transactions))
        t->connectionClosing();
}

void Connection::setDatabaseName(const QString& name) { d->name = name; }
QString Connection::databaseName() const { return d->name; }
QStringList& Connection::params() { return d->params; }
const QStringList& Connection::params() const { return d->params; }

QString Connection::param(const QString& name) const
{
    for (const QString& p : d->params) {
        const qsizetype eq = p.indexOf(u'=');
        const QString key = (eq < 0 ? p : p.left(eq)).trimmed();
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : p.mid(eq + 1);
    }
    return {};
}

void Connection::setDefaultTransaction(Transaction* t) { d->defaultTran = t; }
Transaction* Connection::defaultTransaction() const { return d->defaultTran; }
bool Connection::connected() const { return d->att != nullptr; }
QString Connection::characterSet() const { return d->charset; }
IAttachment* Connection::attachment() const { return d->att; }

void Connection::open()
{
    if (d->att)
        return;
    static const QStringList known = {QStringLiteral("user_name"), QStringLiteral("password"),
                                      QStringLiteral("sql_role_name"), QStringLiteral("lc_ctype")};
    for (const QString& p : std::as_const(d->params)) {
        const QString key = p.section(u'=', 0, 0).trimmed().toLower();
        if (!key.isEmpty() && !known.contains(key))
            throw ClientError(QStringLiteral("Unknown connection parameter \"%1\"").arg(key));
    }
    const QString charset = param(QStringLiteral("lc_ctype")).trimmed().isEmpty()
        ? QStringLiteral("UTF8") : param(QStringLiteral("lc_ctype")).trimmed();
    fb::Status st;
    fb::guarded([&] {
        fb::Xpb dpb(IXpbBuilder::DPB);
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
        auto add = [&](unsigned char tag, const QString& key) {
            const QString value = param(key);
            if (!value.isEmpty())
                dpb->insertString(&st, tag, value.toUtf8().constData());
        };
        add(isc_dpb_user_name, QStringLiteral("user_name"));
        add(isc_dpb_password, QStringLiteral("password"));
        add(isc_dpb_sql_role_name, QStringLiteral("sql_role_name"));
        dpb->insertString(&st, isc_dpb_lc_ctype, charset.toLatin1().constData());
        fb::Ref<IProvider> prov(master()->getDispatcher());
        d->att = prov->attachDatabase(&st, d->name.toUtf8().constData(), dpb.length(st), dpb.buffer(st));
    });
    d->setCharset(charset);
}

void Connection::close()
{
    if (!d->att)
        return;
    // Active transactions end with their default action, commit; one that cannot
    // is abandoned so that the attachment still goes, and its error is reported.
    std::exception_ptr failure;
    const QList<Transaction*> transactions = d->transactions;
    for (Transaction* t : transactions) {
        if (!t->active())
            continue;
        try {
            t->commit();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
            t->connectionClosing();
        }
    }
    for (Transaction* t : transactions)
        t->connectionClosing();
    emit detaching();
    fb::Status st;
    IAttachment* att = std::exchange(d->att, nullptr);
    try {
        fb::guarded([&] { att->detach(&st); });
    } catch (...) {
        att->release();
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void Connection::createDatabase(const QString& extraDdl)
{
    if (d->att)
        throw ClientError(QStringLiteral("The connection is already open"));
    QString sql = QStringLiteral("CREATE DATABASE ") + quoted(d->name);
    if (!param(QStringLiteral("user_name")).isEmpty())
        sql += QStringLiteral(" USER ") + quoted(param(QStringLiteral("user_name")));
    if (!param(QStringLiteral("password")).isEmpty())
        sql += QStringLiteral(" PASSWORD ") + quoted(param(QStringLiteral("password")));
    if (!extraDdl.trimmed().isEmpty())
        sql += u' ' + extraDdl.trimmed();
    fb::Status st;
    fb::guarded([&] {
        const QByteArray text = sql.toUtf8();
        FB_BOOLEAN isCreate = false;
        IAttachment* att = util()->executeCreateDatabase(&st, unsigned(text.size()), text.constData(), 3, &isCreate);
        att->detach(&st);
    });
    open();
}

void Connection::executeImmediate(const QString& sql)
{
    if (!d->att)
        throw ClientError(QStringLiteral("The database is not connected"));
    fb::Status st;
    fb::Ref<ITransaction> tra(fb::guarded([&] { return d->att->startTransaction(&st, 0, nullptr); }));
    try {
        fb::guarded([&] {
            const QByteArray text = encode(sql);
            d->att->execute(&st, tra.get(), unsigned(text.size()), text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
            tra->commit(&st);
            tra.take();
        });
    } catch (...) {
        fb::rollbackQuietly(tra);
        throw;
    }
}

void Connection::registerTransaction(Transaction* t)
{
    if (!d->transactions.contains(t))
        d->transactions << t;
}

void Connection::unregisterTransaction(Transaction* t)
{
    d->transactions.removeAll(t);
}

QByteArray Connection::encode(const QString& text) const
{
    if (d->cp1251)
        return text::toCp1251(text);
    return d->utf8 ? text.toUtf8() : QByteArray(d->enc.encode(text));
}

QString Connection::decode(const char* data, int size) const
{
    if (d->cp1251)
        return text::fromCp1251(QByteArrayView(data, size));
    return d->utf8 ? QString::fromUtf8(data, size) : QString(d->dec.decode(QByteArrayView(data, size)));
}

} // namespace db
