/*
 * Drives the server's service manager through one attached IService: attach() must come before any
 * action, and detach() or the destructor ends the session. Each action builds its parameter block
 * with ActionBlock and goes through run(), which starts the service and reads its text output line
 * by line until the end, handing each line to onOutput and turning an "ERROR:" line into a
 * failure. The account list instead comes from displayUsers(), which queries the binary user
 * records and decodes them with parseUsers(). After a restore, a separate connection checks that
 * the database was brought online.
 */
#include "Services.h"

#include "Connection.h"
#include "Dataset.h"
#include "FbInternal.h"
#include "Transaction.h"

#include <ibase.h>

using namespace Firebird;

namespace db {

// svc is null while detached; attach() returns at once when it is set.
struct Services::Impl {
    QString host;
    QString user;
    QString password;
    IService* svc = nullptr;
};

Services::Services(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
{
}

Services::~Services()
{
    // A destructor must not throw, so a failing detach is dropped here.
    try {
        detach();
    } catch (...) {
    }
}

void Services::setServer(const QString& host) { d->host = host.trimmed(); }
QString Services::server() const { return d->host; }

void Services::setCredentials(const QString& user, const QString& password)
{
    d->user = user;
    d->password = password;
}

bool Services::attached() const { return d->svc != nullptr; }

void Services::attach()
{
    if (d->svc)
        return;
    checkUserName(d->user);
    // An empty host means the local service manager; host "srv" gives "srv:service_mgr".
    const QString name = d->host.isEmpty() ? QStringLiteral("service_mgr") : d->host + QStringLiteral(":service_mgr");
    fb::Status st;
    fb::guarded([&] {
        fb::Xpb spb(IXpbBuilder::SPB_ATTACH);
        // Every text of this session (names, paths) travels in UTF-8.
        spb->insertTag(&st, isc_spb_utf8_filename);
        if (!d->user.isEmpty())
            spb->insertString(&st, isc_spb_user_name, d->user.toUtf8().constData());
        if (!d->password.isEmpty())
            spb->insertString(&st, isc_spb_password, d->password.toUtf8().constData());
        // A server waits at most the connections' bound for the answer to attaching.
        if (!d->host.isEmpty())
            spb->insertString(&st, isc_spb_config,
                              QStringLiteral("ConnectionTimeout = %1").arg(Connection::serverWaitLimit()).toLatin1().constData());
        // The dispatcher is released when the lambda ends; the service interface is kept in
        // d->svc.
        fb::Ref<IProvider> prov(master()->getDispatcher());
        d->svc = prov->attachServiceManager(&st, name.toUtf8().constData(), spb.length(st), spb.buffer(st));
    });
}

void Services::detach()
{
    if (!d->svc)
        return;
    // svc is cleared first, so even a failing detach leaves this object detached; on failure its
    // reference is released here.
    IService* svc = std::exchange(d->svc, nullptr);
    fb::Status st;
    try {
        fb::guarded([&] { svc->detach(&st); });
    } catch (...) {
        svc->release();
        throw;
    }
}

namespace {

// A service parameter block for one action, built tag by tag.
class ActionBlock {
public:
    // Every builder call goes through guarded, so a client library failure becomes this layer's
    // error.
    explicit ActionBlock(unsigned char action)
        : b_(Firebird::IXpbBuilder::SPB_START)
    {
        fb::guarded([&] { b_->insertTag(&st_, action); });
    }
    ActionBlock& text(unsigned char tag, const QString& value)
    {
        fb::guarded([&] { b_->insertString(&st_, tag, value.toUtf8().constData()); });
        return *this;
    }
    ActionBlock& flag(unsigned char tag)
    {
        fb::guarded([&] { b_->insertTag(&st_, tag); });
        return *this;
    }
    ActionBlock& number(unsigned char tag, unsigned value)
    {
        fb::guarded([&] { b_->insertInt(&st_, tag, int(value)); });
        return *this;
    }
    QByteArray bytes()
    {
        return fb::guarded([&] {
            return QByteArray(reinterpret_cast<const char*>(b_.buffer(st_)), int(b_.length(st_)));
        });
    }

private:
    fb::Status st_;
    fb::Xpb b_;
};

// Little-endian reads: the bytes 0x10 0x00 give 16.
quint16 read16(const unsigned char* p) { return quint16(p[0] | (p[1] << 8)); }
quint32 read32(const unsigned char* p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }

// The account records of isc_info_svc_get_users: tagged strings with a two-byte
// length, tagged four-byte numbers; a user name starts the next record.
QList<Services::User> parseUsers(const QByteArray& data)
{
    QList<Services::User> users;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const auto* end = p + data.size();
    while (p < end) {
        const unsigned char tag = *p++;
        switch (tag) {
        case isc_spb_sec_username:
        case isc_spb_sec_firstname:
        case isc_spb_sec_middlename:
        case isc_spb_sec_lastname:
        case isc_spb_sec_groupname: {
            // Truncated data ends the parse with the records read so far, never reading past the
            // end.
            if (end - p < 2)
                return users;
            const int len = read16(p);
            p += 2;
            if (end - p < len)
                return users;
            const QString value = QString::fromUtf8(reinterpret_cast<const char*>(p), len);
            p += len;
            // A user name opens a new record; names met before any user name are dropped.
            if (tag == isc_spb_sec_username) {
                users.append(Services::User());
                users.last().userName = value;
            } else if (!users.isEmpty()) {
                Services::User& u = users.last();
                if (tag == isc_spb_sec_firstname)
                    u.firstName = value;
                else if (tag == isc_spb_sec_middlename)
                    u.middleName = value;
                else if (tag == isc_spb_sec_lastname)
                    u.lastName = value;
            }
            break;
        }
        // Four-byte items: only the admin flag is kept, nonzero meaning admin.
        case isc_spb_sec_userid:
        case isc_spb_sec_groupid:
        case isc_spb_sec_admin: {
            if (end - p < 4)
                return users;
            const quint32 v = read32(p);
            p += 4;
            if (tag == isc_spb_sec_admin && !users.isEmpty())
                users.last().admin = v != 0;
            break;
        }
        // An unknown tag has no known length, so the rest of the data cannot be skipped.
        default:
            throw ClientError(QStringLiteral("Unexpected item %1 in the account list").arg(tag));
        }
    }
    return users;
}

} // namespace

void Services::bringOnline(const QString& database)
{
    run(ActionBlock(isc_action_svc_properties)
            .text(isc_spb_dbname, database)
            .number(isc_spb_options, isc_spb_prp_db_online)
            .bytes());
}

void Services::validate(const QString& database)
{
    run(ActionBlock(isc_action_svc_repair)
            .text(isc_spb_dbname, database)
            .number(isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full)
            .bytes());
}

void Services::backup(const QString& database, const QString& backupFile, unsigned options, bool verbose)
{
    ActionBlock b(isc_action_svc_backup);
    b.text(isc_spb_dbname, database).text(isc_spb_bkp_file, backupFile);
    if (verbose)
        b.flag(isc_spb_verbose);
    // With options 0 no options item is sent at all.
    if (options)
        b.number(isc_spb_options, options);
    run(b.bytes());
}

void Services::restore(const QString& backupFile, const QString& database, bool verbose)
{
    ActionBlock b(isc_action_svc_restore);
    b.text(isc_spb_bkp_file, backupFile).text(isc_spb_dbname, database);
    if (verbose)
        b.flag(isc_spb_verbose);
    // Always sent, so an existing database of that name is overwritten.
    b.number(isc_spb_options, isc_spb_res_replace);
    run(b.bytes());

    // A backup that ends too early (a truncated file) ends the service's output
    // without an error: the restore stops before it brings the database online,
    // so a database left shut down is a restore that did not finish.
    Connection check;
    // The server's path, prefixed with the host when there is one, e.g. "srv:/data/x.fdb".
    check.setDatabaseName(d->host.isEmpty() ? database : d->host + u':' + database);
    if (!d->user.isEmpty())
        check.params() << QStringLiteral("user_name=") + d->user;
    if (!d->password.isEmpty())
        check.params() << QStringLiteral("password=") + d->password;
    check.open();
    // A read-only, read-committed transaction for the one query.
    Transaction t(&check, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    const QVariant mode = selectValue(&check, &t, QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE"));
    t.commit();
    check.close();
    // Any nonzero shutdown mode counts as an unfinished restore.
    if (mode.toInt() != 0)
        throw ClientError(QStringLiteral("The restore did not finish (the backup is incomplete): the database %1 "
                                         "was left shut down")
                              .arg(database));
}

QList<Services::User> Services::displayUsers(const QString& userName)
{
    if (!d->svc)
        throw ClientError(QStringLiteral("The service manager is not attached"));
    checkUserName(userName);
    ActionBlock b(isc_action_svc_display_user_adm);
    // An empty name asks for every account.
    if (!userName.isEmpty())
        b.text(isc_spb_sec_username, userName);
    const QByteArray spb = b.bytes();
    fb::Status st;
    QByteArray data;
    fb::guarded([&] {
        d->svc->start(&st, unsigned(spb.size()), reinterpret_cast<const unsigned char*>(spb.constData()));
        // The list may come in several pieces; an empty piece ends it. The
        // engine takes the buffer's length as 16 bits.
        const unsigned char request[] = {isc_info_svc_get_users};
        // The answer is the tag, a two-byte length and the data. On truncation the buffer grows
        // once to 65535, the most a 16-bit length allows; a second truncation throws.
        std::vector<unsigned char> buf(32768);
        for (;;) {
            d->svc->query(&st, 0, nullptr, sizeof request, request, unsigned(buf.size()), buf.data());
            const unsigned char* p = buf.data();
            if (*p == isc_info_truncated) {
                if (buf.size() >= 65535)
                    throw ClientError(QStringLiteral("The account list is too long"));
                buf.resize(65535);
                continue;
            }
            // Any other first tag, e.g. the end of the answer, ends the list.
            if (*p != isc_info_svc_get_users)
                break;
            const unsigned len = read16(p + 1);
            if (len == 0)
                break;
            data.append(reinterpret_cast<const char*>(p + 3), int(len));
        }
    });
    return parseUsers(data);
}

void Services::addUser(const User& user, const QString& password)
{
    checkUserName(user.userName);
    run(ActionBlock(isc_action_svc_add_user)
            .text(isc_spb_sec_username, user.userName)
            .text(isc_spb_sec_password, password)
            .text(isc_spb_sec_firstname, user.firstName)
            .text(isc_spb_sec_middlename, user.middleName)
            .text(isc_spb_sec_lastname, user.lastName)
            .bytes());
}

void Services::modifyUser(const User& user, const QString& password)
{
    checkUserName(user.userName);
    ActionBlock b(isc_action_svc_modify_user);
    b.text(isc_spb_sec_username, user.userName);
    // An empty password is not sent, so the account keeps its password; the three names are always
    // sent, empty ones included.
    if (!password.isEmpty())
        b.text(isc_spb_sec_password, password);
    b.text(isc_spb_sec_firstname, user.firstName)
        .text(isc_spb_sec_middlename, user.middleName)
        .text(isc_spb_sec_lastname, user.lastName);
    run(b.bytes());
}

void Services::deleteUser(const QString& userName)
{
    checkUserName(userName);
    run(ActionBlock(isc_action_svc_delete_user).text(isc_spb_sec_username, userName).bytes());
}

void Services::run(const QByteArray& spb)
{
    if (!d->svc)
        throw ClientError(QStringLiteral("The service manager is not attached"));
    fb::Status st;
    QString errorLine;
    bool stopped = false;
    fb::guarded([&] {
        d->svc->start(&st, unsigned(spb.size()), reinterpret_cast<const unsigned char*>(spb.constData()));
        // Read the output until the service reports its end (an empty line). With
        // a keepGoing, a silent service answers after a second with an empty line
        // and isc_info_svc_timeout instead.
        const unsigned char request[] = {isc_info_svc_line};
        // (a line cut by the second comes in pieces, each but the last followed by
        // isc_info_svc_timeout)
        const unsigned char wait[] = {isc_info_svc_timeout, 4, 0, 1, 0, 0, 0};
        unsigned char buf[16384];
        QByteArray line;
        const auto hand = [&] {
            // Only the first line containing "ERROR:" is kept as the failure text; every line
            // still reaches onOutput.
            const QString text = fb::decodeText(line.constData());
            line.clear();
            if (errorLine.isEmpty() && text.contains(QLatin1String("ERROR:")))
                errorLine = text.trimmed();
            if (onOutput)
                onOutput(text);
        };
        for (;;) {
            // keepGoing is asked before each query; false ends the reading.
            if (keepGoing && !keepGoing()) {
                stopped = true;
                break;
            }
            // The wait item is sent only with a keepGoing, so a silent service returns within the
            // wait and keepGoing is asked again.
            if (keepGoing)
                d->svc->query(&st, sizeof wait, wait, sizeof request, request, sizeof buf, buf);
            else
                d->svc->query(&st, 0, nullptr, sizeof request, request, sizeof buf, buf);
            const unsigned char* p = buf;
            if (*p != isc_info_svc_line)
                break;
            // Same layout as the account list: the tag, a two-byte little-endian length, then the
            // text.
            const unsigned len = unsigned(p[1]) | (unsigned(p[2]) << 8);
            line.append(reinterpret_cast<const char*>(p + 3), int(len));
            // The byte after the text tells whether the line is whole.
            const unsigned char next = p[3 + len];
            // A cut line keeps gathering its pieces in line; an empty answer that is not ready yet
            // just queries again.
            if (next == isc_info_svc_timeout || (len == 0 && next == isc_info_data_not_ready))
                continue;
            // An empty line that is none of those ends the output; pieces still gathered are
            // handed out first.
            if (len == 0) {
                if (!line.isEmpty())
                    hand();
                break;
            }
            hand();
        }
    });
    // After a stop, a later action needs attach() again.
    if (stopped) {
        // The service is left to itself: nothing more is read from it.
        try {
            detach();
        } catch (const std::exception&) {
        }
        throw SilentAbort();
    }
    // An error the service only wrote into its output is a failure all the same.
    if (!errorLine.isEmpty())
        throw ClientError(errorLine);
}

} // namespace db
