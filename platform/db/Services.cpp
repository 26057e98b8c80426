#include "Services.h"

#include "Connection.h"
#include "FbInternal.h"

#include <ibase.h>

using namespace Firebird;

namespace db {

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
    const QString name = d->host.isEmpty() ? QStringLiteral("service_mgr") : d->host + QStringLiteral(":service_mgr");
    fb::Status st;
    fb::guarded([&] {
        fb::Xpb spb(IXpbBuilder::SPB_ATTACH);
        if (!d->user.isEmpty())
            spb->insertString(&st, isc_spb_user_name, d->user.toUtf8().constData());
        if (!d->password.isEmpty())
            spb->insertString(&st, isc_spb_password, d->password.toUtf8().constData());
        fb::Ref<IProvider> prov(master()->getDispatcher());
        d->svc = prov->attachServiceManager(&st, name.toUtf8().constData(), spb.length(st), spb.buffer(st));
    });
}

void Services::detach()
{
    if (!d->svc)
        return;
    IService* svc = std::exchange(d->svc, nullptr);
    fb::Status st;
    try {
        fb::guarded([&] { svc->detach(&st); });
    } catch (...) {
        svc->release();
        throw;
    }
}

void Services::bringOnline(const QString& database)
{
    fb::Status st;
    const QByteArray spb = fb::guarded([&] {
        fb::Xpb b(IXpbBuilder::SPB_START);
        b->insertTag(&st, isc_action_svc_properties);
        b->insertString(&st, isc_spb_dbname, database.toUtf8().constData());
        b->insertInt(&st, isc_spb_options, isc_spb_prp_db_online);
        return QByteArray(reinterpret_cast<const char*>(b.buffer(st)), int(b.length(st)));
    });
    run(spb);
}

void Services::run(const QByteArray& spb)
{
    if (!d->svc)
        throw ClientError(QStringLiteral("The service manager is not attached"));
    fb::Status st;
    fb::guarded([&] {
        d->svc->start(&st, unsigned(spb.size()), reinterpret_cast<const unsigned char*>(spb.constData()));
        // Read the output until the service reports its end (an empty line).
        const unsigned char request[] = {isc_info_svc_line};
        unsigned char buf[16384];
        QByteArray pending;
        for (;;) {
            d->svc->query(&st, 0, nullptr, sizeof request, request, sizeof buf, buf);
            const unsigned char* p = buf;
            if (*p != isc_info_svc_line)
                break;
            const unsigned len = unsigned(p[1]) | (unsigned(p[2]) << 8);
            if (len == 0)
                break;
            const QByteArray line(reinterpret_cast<const char*>(p + 3), int(len));
            if (onOutput)
                onOutput(fb::decodeText(line.constData()));
        }
    });
}

} // namespace db
