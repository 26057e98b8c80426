#pragma once
// The minimal client of the benchmarks' floors: one attachment through the
// Firebird OO API, statements prepared, executed and fetched with nothing else.
#include "core/DataUnit.h"
#include "platform/text/Cp1251.h"

#include <firebird/Interface.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace bench {

using namespace Firebird;

inline QByteArray toConnectionText(const QString& s)
{
    return TData::ConnectionCharset == QLatin1String("WIN1251") ? text::toCp1251(s) : s.toUtf8();
}

// The connection's bytes back as text.
inline QString fromConnectionText(const QByteArray& bytes)
{
    return TData::ConnectionCharset == QLatin1String("WIN1251") ? text::fromCp1251(bytes) : QString::fromUtf8(bytes);
}

// count parameters, all texts of up to 1024 bytes taken as the connection's
// texts (CS_NONE), as the loader and the program pass them.
inline IMessageMetadata* textMetadata(IMaster* master, ThrowStatusWrapper& st, unsigned count)
{
    IMetadataBuilder* b = master->getMetadataBuilder(&st, count);
    for (unsigned i = 0; i < count; ++i) {
        b->setType(&st, i, SQL_VARYING + 1);
        b->setLength(&st, i, 1024);
        b->setCharSet(&st, i, 0);
    }
    IMessageMetadata* m = b->getMetadata(&st);
    b->release();
    return m;
}

// The values of a statement's markers (upper-case names, in order, as
// db::fb::parseNamedParams gives them) as the connection's texts, taken by name
// from params whatever their case; a name without a value, or a null, is null.
inline QList<QByteArray> paramTexts(const QStringList& markers, const QVariantMap& params)
{
    QList<QByteArray> out;
    for (const QString& name : markers) {
        QVariant v;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                v = it.value();
        out << (v.isNull() ? QByteArray() : toConnectionText(v.toString()));
    }
    return out;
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
        for (auto& [text, stmt] : prepared_) {
            try {
                stmt->free(&st_);
            } catch (const FbException&) {
                stmt->release();
            }
        }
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

    // Executes and fetches every row; returns the row count. Each text is prepared
    // once per client and kept until the client goes.
    int fetchAll(ITransaction* tra, const QString& sql)
    {
        const QByteArray text = toConnectionText(sql);
        IStatement*& stmt = prepared_[text];
        if (!stmt)
            stmt = att_->prepare(&st_, tra, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = stmt->getOutputMetadata(&st_);
        std::vector<unsigned char> buffer(meta->getMessageLength(&st_));
        IResultSet* rs = stmt->openCursor(&st_, tra, nullptr, nullptr, meta, 0);
        int rows = 0;
        while (rs->fetchNext(&st_, buffer.data()) == IStatus::RESULT_OK)
            ++rows;
        rs->close(&st_);
        meta->release();
        return rows;
    }

    // Frees the statements fetchAll keeps: each is prepared again at its next run.
    void dropPrepared()
    {
        for (auto& [text, stmt] : prepared_)
            stmt->free(&st_);
        prepared_.clear();
    }

    void execute(ITransaction* tra, const QString& sql)
    {
        const QByteArray text = toConnectionText(sql);
        att_->execute(&st_, tra, 0, text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    }

    // Inserts the rows (texts, empty = null) through one prepared statement whose
    // parameters are all texts, as the loader passes them; afterEachRow, when
    // given, runs after each row's insert.
    void insertAll(ITransaction* tra, const QString& sql, const std::vector<QStringList>& rows, int columns,
                   const std::function<void()>& afterEachRow = {})
    {
        const QByteArray text = toConnectionText(sql);
        IStatement* stmt = att_->prepare(&st_, tra, 0, text.constData(), 3, 0);
        IMessageMetadata* meta = textMetadata(master_, st_, unsigned(columns));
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
            if (afterEachRow)
                afterEachRow();
        }
        meta->release();
        stmt->free(&st_);
    }

    ThrowStatusWrapper& status() { return st_; }
    IAttachment* attachment() { return att_; }
    IMaster* master() { return master_; }

private:
    IMaster* master_;
    ThrowStatusWrapper st_;
    IAttachment* att_ = nullptr;
    std::map<QByteArray, IStatement*> prepared_; // fetchAll's statements by text
};

// One statement prepared once on a client and run any number of times, its
// parameters and its columns all passed as texts of the connection's bytes (a null
// QByteArray is null), as a client that converts nothing itself would pass them.
class Prepared {
public:
    // sql with "?" markers (db::fb::parseNamedParams gives them from named ones).
    Prepared(RawClient& client, ITransaction* tra, const QString& sql)
        : client_(client)
    {
        ThrowStatusWrapper& st = client_.status();
        const QByteArray text = toConnectionText(sql);
        stmt_ = client_.attachment()->prepare(&st, tra, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* in = stmt_->getInputMetadata(&st);
        in_ = texts(in->getCount(&st));
        in->release();
        IMessageMetadata* out = stmt_->getOutputMetadata(&st);
        for (unsigned i = 0; i < out->getCount(&st); ++i)
            columns_ << QString::fromLatin1(out->getAlias(&st, i));
        out_ = texts(out->getCount(&st));
        out->release();
    }
    ~Prepared()
    {
        try {
            stmt_->free(&client_.status());
        } catch (const FbException&) {
            stmt_->release();
        }
        in_->release();
        out_->release();
        if (native_)
            native_->release();
    }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    const QStringList& columns() const { return columns_; }

    // Runs a statement without rows.
    void execute(ITransaction* tra, const QList<QByteArray>& params = {})
    {
        bind(params);
        stmt_->execute(&client_.status(), tra, in_, inBuf_.data(), nullptr, nullptr);
    }

    // Runs a select and fetches every row.
    std::vector<QList<QByteArray>> rows(ITransaction* tra, const QList<QByteArray>& params = {})
    {
        ThrowStatusWrapper& st = client_.status();
        bind(params);
        IResultSet* rs = stmt_->openCursor(&st, tra, in_, inBuf_.data(), out_, 0);
        std::vector<unsigned char> buf(out_->getMessageLength(&st));
        std::vector<QList<QByteArray>> result;
        while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
            QList<QByteArray> row;
            for (unsigned c = 0; c < unsigned(columns_.size()); ++c) {
                if (*reinterpret_cast<short*>(buf.data() + out_->getNullOffset(&st, c))) {
                    row << QByteArray();
                    continue;
                }
                const unsigned char* p = buf.data() + out_->getOffset(&st, c);
                unsigned short len;
                std::memcpy(&len, p, 2);
                row << QByteArray(reinterpret_cast<const char*>(p + 2), len);
            }
            result.push_back(std::move(row));
        }
        rs->close(&st);
        return result;
    }

    // Runs a select and fetches every row in the columns' own types, as the
    // program's datasets fetch them, converting nothing; returns the row count.
    int count(ITransaction* tra, const QList<QByteArray>& params = {})
    {
        ThrowStatusWrapper& st = client_.status();
        if (!native_) {
            native_ = stmt_->getOutputMetadata(&st);
            nativeBuf_.resize(native_->getMessageLength(&st));
        }
        bind(params);
        IResultSet* rs = stmt_->openCursor(&st, tra, in_, inBuf_.data(), native_, 0);
        int n = 0;
        while (rs->fetchNext(&st, nativeBuf_.data()) == IStatus::RESULT_OK)
            ++n;
        rs->close(&st);
        return n;
    }

private:
    IMessageMetadata* texts(unsigned count)
    {
        return textMetadata(client_.master(), client_.status(), count);
    }

    void bind(const QList<QByteArray>& values)
    {
        ThrowStatusWrapper& st = client_.status();
        inBuf_.assign(in_->getMessageLength(&st), 0);
        for (unsigned i = 0; i < in_->getCount(&st); ++i) {
            const QByteArray v = values.value(int(i));
            *reinterpret_cast<short*>(inBuf_.data() + in_->getNullOffset(&st, i)) = v.isNull() ? -1 : 0;
            const auto len = static_cast<unsigned short>(std::min<qsizetype>(v.size(), 1024));
            std::memcpy(inBuf_.data() + in_->getOffset(&st, i), &len, 2);
            std::memcpy(inBuf_.data() + in_->getOffset(&st, i) + 2, v.constData(), len);
        }
    }

    RawClient& client_;
    IStatement* stmt_ = nullptr;
    IMessageMetadata* in_ = nullptr;
    IMessageMetadata* out_ = nullptr;
    IMessageMetadata* native_ = nullptr; // the columns' own types, for count
    QStringList columns_;
    std::vector<unsigned char> inBuf_, nativeBuf_;
};

// Runs a benchmark; an error of the floor's client ends it with the engine's words.
inline int runReportingFloorErrors(int (*body)(int, char**), int argc, char** argv)
{
    try {
        return body(argc, argv);
    } catch (const FbException& e) {
        char buf[1024];
        fb_get_master_interface()->getUtilInterface()->formatStatus(buf, sizeof buf, e.getStatus());
        std::fprintf(stderr, "floor: %s\n", buf);
        return 1;
    }
}

} // namespace bench
