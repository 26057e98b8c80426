#pragma once
// The minimal client of the benchmarks' floors: one attachment through the
// Firebird OO API, statements prepared, executed and fetched with nothing else.
#include "core/DataUnit.h"
#include "platform/text/Cp1251.h"

#include <firebird/Interface.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <vector>

namespace bench {

using namespace Firebird;

inline QByteArray toConnectionText(const QString& s)
{
    return TData::ConnectionCharset == QLatin1String("WIN1251") ? text::toCp1251(s) : s.toUtf8();
}

// The minimal client: one attachment through the OO API.
class RawClient {
public:
    // path: a file of the embedded engine or "host/port:path" on a server.
    explicit RawClient(const QString& path, const QString& password = QStringLiteral("masterkey"))
        : master_(fb_get_master_interface()), st_(master_->getStatus())
    {
        IUtil* util = master_->getUtilInterface();
        IXpbBuilder* dpb = util->getXpbBuilder(&st_, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st_, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&st_, isc_dpb_password, password.toUtf8().constData());
        dpb->insertString(&st_, isc_dpb_lc_ctype, TData::ConnectionCharset.toLatin1().constData());
        IProvider* prov = master_->getDispatcher();
        att_ = prov->attachDatabase(&st_, QFile::encodeName(path).constData(), dpb->getBufferLength(&st_),
                                    dpb->getBuffer(&st_));
        dpb->dispose();
        prov->release();
    }
    ~RawClient()
    {
        try {
            att_->detach(&st_);
        } catch (const FbException&) {
            att_->release(); // an error is already on its way out
        }
        st_.dispose();
    }

    ITransaction* start(bool readOnly)
    {
        IXpbBuilder* tpb = master_->getUtilInterface()->getXpbBuilder(&st_, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&st_, isc_tpb_read_committed);
        tpb->insertTag(&st_, isc_tpb_rec_version);
        tpb->insertTag(&st_, isc_tpb_nowait);
        tpb->insertTag(&st_, readOnly ? isc_tpb_read : isc_tpb_write);
        ITransaction* t = att_->startTransaction(&st_, tpb->getBufferLength(&st_), tpb->getBuffer(&st_));
        tpb->dispose();
        return t;
    }

    // Prepares, executes and fetches every row; returns the row count.
    int fetchAll(ITransaction* tra, const QString& sql)
    {
        const QByteArray text = toConnectionText(sql);
        IStatement* stmt = att_->prepare(&st_, tra, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = stmt->getOutputMetadata(&st_);
        std::vector<unsigned char> buffer(meta->getMessageLength(&st_));
        IResultSet* rs = stmt->openCursor(&st_, tra, nullptr, nullptr, meta, 0);
        int rows = 0;
        while (rs->fetchNext(&st_, buffer.data()) == IStatus::RESULT_OK)
            ++rows;
        rs->close(&st_);
        meta->release();
        stmt->free(&st_);
        return rows;
    }

    void execute(ITransaction* tra, const QString& sql)
    {
        const QByteArray text = toConnectionText(sql);
        att_->execute(&st_, tra, 0, text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    }

    // Inserts the rows (texts, empty = null) through one prepared statement whose
    // parameters are all texts, as the loader passes them.
    void insertAll(ITransaction* tra, const QString& sql, const std::vector<QStringList>& rows, int columns)
    {
        const QByteArray text = toConnectionText(sql);
        IStatement* stmt = att_->prepare(&st_, tra, 0, text.constData(), 3, 0);
        IMetadataBuilder* b = master_->getMetadataBuilder(&st_, columns);
        for (int i = 0; i < columns; ++i) {
            b->setType(&st_, i, SQL_VARYING + 1);
            b->setLength(&st_, i, 1024);
            b->setCharSet(&st_, i, 0); // CS_NONE: the bytes are taken as the connection's texts
        }
        IMessageMetadata* meta = b->getMetadata(&st_);
        b->release();
        std::vector<unsigned char> buffer(meta->getMessageLength(&st_));
        for (const QStringList& row : rows) {
            for (int i = 0; i < columns; ++i) {
                unsigned char* p = buffer.data() + meta->getOffset(&st_, i);
                auto* nul = reinterpret_cast<short*>(buffer.data() + meta->getNullOffset(&st_, i));
                const QByteArray v = toConnectionText(row.value(i));
                *nul = v.isEmpty() ? -1 : 0;
                const unsigned short len = static_cast<unsigned short>(std::min<qsizetype>(v.size(), 1024));
                std::memcpy(p, &len, 2);
                std::memcpy(p + 2, v.constData(), len);
            }
            stmt->execute(&st_, tra, meta, buffer.data(), nullptr, nullptr);
        }
        meta->release();
        stmt->free(&st_);
    }

    ThrowStatusWrapper& status() { return st_; }
    IAttachment* attachment() { return att_; }

private:
    IMaster* master_;
    ThrowStatusWrapper st_;
    IAttachment* att_ = nullptr;
};

} // namespace bench
