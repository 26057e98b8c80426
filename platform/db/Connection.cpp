#include "Connection.h"

#include "FbInternal.h"
#include "Transaction.h"

#include "platform/text/Cp1251.h"

#include <ibase.h>

#include <QPointer>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <set>
#include <mutex>
#include <thread>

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

// Every engine code of a status vector, in order.
std::vector<long> engineCodes(const intptr_t* v)
{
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
    return codes;
}

bool lostConnection(const std::vector<long>& codes)
{
    if (codes.empty())
        return false;
    EngineError e({}, 0, codes.front());
    for (size_t i = 1; i < codes.size(); ++i)
        e.addCode(codes[i]);
    return e.isConnectionLost();
}

std::atomic<int> waitLimit{10};
// Counts the rounds in which the watchdog broke off calls on a silent server.
std::atomic<quint64> silentBreaks{0};
// Counts the calls that failed because their connection was lost: a connection
// that has not seen the latest one checks its attachment before its next use.
std::atomic<quint64> lossCount{0};

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "host:path" and "host/port:path" name a database on a server; a plain path a
// file of the embedded engine.
bool isRemoteName(const QString& name)
{
    return name.indexOf(u':') > 1 && !name.startsWith(u'/') && !name.startsWith(u'.');
}

// The per-attachment settings of the client for a server: attaching waits at
// most the bound for the server's answer.
QByteArray clientConfig()
{
    return QStringLiteral("ConnectionTimeout = %1").arg(waitLimit.load()).toLatin1();
}

// Attaches to a server on a thread of its own and waits at most waitMs for the
// answer: the client library bounds only the first exchange of a connection, and
// a server that takes it but never answers the attachment would hold the caller
// for ever. An attachment that comes too late is detached by its thread. While
// one attempt on a database is still unanswered no other is started: the server
// has not answered, and a thread per attempt would pile up. The status of a
// failed attempt is handed to the caller, which formats it on its own thread.
class BoundedAttach {
public:
    // The attachment, or null with *failure set (a status to dispose of) when the
    // server refused it; null without a failure when it did not answer in time.
    static IAttachment* attach(const QByteArray& name, std::vector<unsigned char> dpb, qint64 waitMs,
                               IStatus** failure)
    {
        *failure = nullptr;
        auto state = std::make_shared<State>();
        {
            std::lock_guard lock(pendingMutex());
            if (pending().count(name))
                return nullptr;
            pending().insert(name);
        }
        std::thread([state, name, dpb = std::move(dpb)] {
            IStatus* status = master()->getStatus();
            CheckStatusWrapper st(status);
            IProvider* prov = master()->getDispatcher();
            IAttachment* att = prov->attachDatabase(&st, name.constData(), unsigned(dpb.size()), dpb.data());
            prov->release();
            const bool failed = (st.getState() & IStatus::STATE_ERRORS) != 0;
            {
                std::lock_guard lock(pendingMutex());
                pending().erase(name);
            }
            std::unique_lock lock(state->m);
            if (state->abandoned) {
                lock.unlock();
                if (att && !failed) {
                    CheckStatusWrapper late(master()->getStatus());
                    att->detach(&late);
                    if (late.getState() & IStatus::STATE_ERRORS)
                        att->release();
                    late.dispose();
                }
                status->dispose();
                return;
            }
            state->att = failed ? nullptr : att;
            state->status = failed ? status : nullptr;
            if (!failed)
                status->dispose();
            state->done = true;
            state->cv.notify_all();
        }).detach();
        std::unique_lock lock(state->m);
        if (!state->cv.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return state->done; })) {
            state->abandoned = true;
            return nullptr;
        }
        *failure = state->status;
        return state->att;
    }

private:
    struct State {
        std::mutex m;
        std::condition_variable cv;
        bool done = false, abandoned = false;
        IAttachment* att = nullptr;
        IStatus* status = nullptr;
    };
    static std::mutex& pendingMutex()
    {
        static std::mutex m;
        return m;
    }
    static std::set<QByteArray>& pending()
    {
        static std::set<QByteArray> names;
        return names;
    }
};

// The bound on a new attachment to a server: the client's own bound on its first
// exchange (the wait limit), and a little more for the rest.
qint64 attachWaitMs()
{
    return qint64(waitLimit.load()) * 1000 + 2000;
}

// Breaks off the server connections whose call waits too long on a server that
// no longer answers. One thread for the process, started with the first server
// connection; it lives until the process ends.
class Watchdog {
public:
    static Watchdog& instance()
    {
        static Watchdog* w = new Watchdog; // never destroyed: its thread runs to the end
        return *w;
    }

    void callStarted()
    {
        if (depth_.fetch_add(1) == 0)
            since_.store(nowMs());
    }
    void callEnded() { depth_.fetch_sub(1); }

    void watch(const void* key, IAttachment* att, const QByteArray& name, const QByteArray& user,
               const QByteArray& password)
    {
        std::lock_guard lock(m_);
        entries_[key] = Entry{att, name, user, password};
        if (!started_) {
            started_ = true;
            std::thread([this] { loop(); }).detach();
        }
    }
    void forget(const void* key)
    {
        std::lock_guard lock(m_);
        entries_.erase(key);
    }

private:
    struct Entry {
        IAttachment* att;
        QByteArray name, user, password;
    };

    void loop()
    {
        for (;;) {
            const qint64 limitMs = qint64(waitLimit.load()) * 1000;
            std::this_thread::sleep_for(std::chrono::milliseconds(qBound(qint64(100), limitMs / 4, qint64(2000))));
            if (depth_.load() == 0 || nowMs() - since_.load() < limitMs)
                continue;
            std::vector<Entry> entries;
            {
                std::lock_guard lock(m_);
                for (auto& [key, e] : entries_) {
                    e.att->addRef();
                    entries.push_back(e);
                }
            }
            std::map<QByteArray, bool> answered; // by database name: one question per server and round
            for (const Entry& e : entries) {
                auto it = answered.find(e.name);
                if (it == answered.end()) {
                    it = answered.emplace(e.name, answers(e)).first;
                    if (!it->second)
                        ++silentBreaks; // before the break, so that the broken call sees it
                }
                if (!it->second) {
                    CheckStatusWrapper st(master()->getStatus());
                    e.att->cancelOperation(&st, fb_cancel_abort);
                    st.dispose();
                }
                e.att->release();
            }
        }
    }

    // Whether the server of the entry accepts a new attachment within the bound.
    // Only a lost connection counts as no answer: a refusal is an answer. The
    // error's codes are read here; its text is never formatted on this thread.
    static bool answers(const Entry& e)
    {
        std::vector<unsigned char> dpb;
        {
            CheckStatusWrapper st(master()->getStatus());
            IXpbBuilder* b = util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
            if (st.getState() & IStatus::STATE_ERRORS) {
                st.dispose();
                return true;
            }
            b->insertInt(&st, isc_dpb_sql_dialect, 3);
            if (!e.user.isEmpty())
                b->insertString(&st, isc_dpb_user_name, e.user.constData());
            if (!e.password.isEmpty())
                b->insertString(&st, isc_dpb_password, e.password.constData());
            b->insertString(&st, isc_dpb_config, clientConfig().constData());
            const unsigned char* buf = b->getBuffer(&st);
            dpb.assign(buf, buf + b->getBufferLength(&st));
            b->dispose();
            st.dispose();
        }
        IStatus* failure = nullptr;
        IAttachment* att = BoundedAttach::attach(e.name, std::move(dpb), attachWaitMs(), &failure);
        if (failure) {
            const bool alive = !lostConnection(engineCodes(failure->getErrors()));
            failure->dispose();
            return alive;
        }
        if (!att)
            return false; // no answer in time
        CheckStatusWrapper st(master()->getStatus());
        att->detach(&st);
        if (st.getState() & IStatus::STATE_ERRORS)
            att->release();
        st.dispose();
        return true;
    }

    std::mutex m_;
    std::map<const void*, Entry> entries_;
    bool started_ = false;
    std::atomic<int> depth_{0};
    std::atomic<qint64> since_{0};
};

} // namespace

namespace fb {

CallMark::CallMark()
    : breaks_(silentBreaks.load())
{
    Watchdog::instance().callStarted();
}

bool CallMark::brokenOff() const
{
    return silentBreaks.load() != breaks_;
}

CallMark::~CallMark()
{
    Watchdog::instance().callEnded();
}

} // namespace fb

bool userNameFits(const QString& name)
{
    return name.toUtf8().size() <= MaxUserNameBytes;
}

void checkUserName(const QString& name)
{
    if (!userNameFits(name))
        throw ClientError(QStringLiteral("The user name \"%1\" is longer than %2 bytes").arg(name).arg(MaxUserNameBytes));
}

void Connection::setServerWaitLimit(int seconds)
{
    waitLimit.store(qMax(1, seconds));
}

int Connection::serverWaitLimit()
{
    return waitLimit.load();
}

quint64 Connection::silentRounds()
{
    return silentBreaks.load();
}

IMaster* master()
{
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util()
{
    return master()->getUtilInterface();
}

void raise(IStatus* status, bool serverSilent)
{
    const intptr_t* v = status->getErrors();
    char buf[8192];
    buf[0] = 0;
    util()->formatStatus(buf, sizeof buf, status);
    const QString message = fb::decodeText(buf).trimmed();
    const std::vector<long> codes = engineCodes(v);
    if (codes.empty())
        throw ClientError(message);
    EngineError e(message, int(isc_sqlcode(v)), codes.front());
    for (size_t i = 1; i < codes.size(); ++i)
        e.addCode(codes[i]);
    if (e.isConnectionLost()) {
        ++lossCount;
        e.setServerSilent(serverSilent);
    }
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
    // The attachment was lost and not yet made again.
    bool lost = false;
    // The loss count this connection has last checked itself against.
    quint64 checkedLosses = 0;
    quint64 attachments = 0;

    // Detaches (a failure raised, the attachment let go all the same). The
    // watchdog keeps watching until the detach has ended: it may have to break
    // off a detach that waits on a server gone silent.
    void detach()
    {
        IAttachment* a = std::exchange(att, nullptr);
        a->addRef();
        std::exception_ptr failure;
        try {
            fb::Status st;
            fb::guarded([&] { a->detach(&st); });
        } catch (...) {
            a->release();
            failure = std::current_exception();
        }
        Watchdog::instance().forget(this);
        a->release();
        if (failure)
            std::rethrow_exception(failure);
    }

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
bool Connection::connected() const { return d->att != nullptr || d->lost; }
QString Connection::characterSet() const { return d->charset; }
quint64 Connection::attachments() const { return d->attachments; }
IAttachment* Connection::attachment() const { return d->att; }

void Connection::open()
{
    if (d->att)
        return;
    const bool remote = isRemoteName(d->name);
    static const QStringList known = {QStringLiteral("user_name"), QStringLiteral("password"),
                                      QStringLiteral("sql_role_name"), QStringLiteral("lc_ctype")};
    for (const QString& p : std::as_const(d->params)) {
        const QString key = p.section(u'=', 0, 0).trimmed().toLower();
        if (!key.isEmpty() && !known.contains(key))
            throw ClientError(QStringLiteral("Unknown connection parameter \"%1\"").arg(key));
    }
    checkUserName(param(QStringLiteral("user_name")));
    const QString charset = param(QStringLiteral("lc_ctype")).trimmed().isEmpty()
        ? QStringLiteral("UTF8") : param(QStringLiteral("lc_ctype")).trimmed();
    fb::Status st;
    // A server that does not take the attachment has just been asked: an error of
    // a lost connection says it is silent (no caller asks it again at once).
    try {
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
            if (remote)
                dpb->insertString(&st, isc_dpb_config, clientConfig().constData());
            if (!remote) {
                fb::Ref<IProvider> prov(master()->getDispatcher());
                d->att = prov->attachDatabase(&st, d->name.toUtf8().constData(), dpb.length(st), dpb.buffer(st));
                return;
            }
            const unsigned char* buf = dpb.buffer(st);
            IStatus* failure = nullptr;
            d->att = BoundedAttach::attach(d->name.toUtf8(), std::vector<unsigned char>(buf, buf + dpb.length(st)),
                                           attachWaitMs(), &failure);
            if (failure) {
                std::unique_ptr<IStatus, void (*)(IStatus*)> owned(failure, [](IStatus* f) { f->dispose(); });
                // The client's own bound on the connection request ran out: the
                // server did not answer.
                const std::vector<long> failed = engineCodes(failure->getErrors());
                if (std::find(failed.begin(), failed.end(), codes::ConnectRejected) != failed.end())
                    ++silentBreaks;
                raise(failure);
            }
            if (!d->att) {
                ++lossCount;
                ++silentBreaks; // the server did not answer: a silent round as the watchdog's
                EngineError e(QStringLiteral("The server did not answer the connection request within %1 s")
                                  .arg(attachWaitMs() / 1000),
                              -902, codes::NetworkError);
                e.addCode(codes::ConnectRejected); // as the client's own bound on the request says it
                throw e;
            }
        });
    } catch (EngineError& e) {
        if (e.isConnectionLost())
            e.setServerSilent(true);
        throw;
    }
    d->setCharset(charset);
    ++d->attachments;
    d->lost = false;
    d->checkedLosses = lossCount.load();
    if (remote)
        Watchdog::instance().watch(d.get(), d->att, d->name.toUtf8(), param(QStringLiteral("user_name")).toUtf8(),
                                   param(QStringLiteral("password")).toUtf8());
}

void Connection::recoverIfLost()
{
    const quint64 losses = lossCount.load();
    if (!d->lost) {
        if (!d->att || losses == d->checkedLosses)
            return;
        d->checkedLosses = losses;
        try {
            fb::Status st;
            fb::guarded([&] { d->att->ping(&st); });
            return;
        } catch (const EngineError& e) {
            if (!e.isConnectionLost())
                return;
        }
        // The attachment is gone: its transactions end without a word to the
        // server, the datasets keep their rows, the prepared statements go.
        const QList<Transaction*> transactions = d->transactions;
        for (Transaction* t : transactions)
            t->connectionLost();
        emit detaching();
        d->lost = true;
        try {
            d->detach();
        } catch (const Error&) {
            // a detach from a lost server fails; the attachment is let go all the same
        }
    }
    open();
}

void Connection::close()
{
    d->lost = false;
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
    try {
        d->detach();
    } catch (...) {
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
    checkUserName(param(QStringLiteral("user_name")));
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
    recoverIfLost();
    if (!d->att)
        throw ClientError(QStringLiteral("The database is not connected"));
    fb::Status st;
    fb::Ref<ITransaction> tra(fb::guarded([&] {
        fb::Xpb tpb(IXpbBuilder::TPB);
        Transaction::fillTpb(st, tpb, {});
        return d->att->startTransaction(&st, tpb.length(st), tpb.buffer(st));
    }));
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
