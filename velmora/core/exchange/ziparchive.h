// Zip files in memory, read and written through libzip.
#pragma once

#include "imported.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <list>

struct zip;
struct zip_source;

namespace exchange {

// A zip file read from bytes, whose members are unpacked within one budget:
// all that is read from it together is at most kMaxUnpackedBytes, whatever
// its directory claims.
class ZipReader
{
public:
    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // data must stay as it is while the reader is open.
    [[nodiscard]] QString open(QByteArrayView data);
    QStringList names() const;
    bool contains(const QString &name) const;
    // The member name unpacked into *out; "" or why not.
    [[nodiscard]] QString read(const QString &name, QByteArray *out);
    // Whether a read went past the budget: nothing more is read then.
    bool exhausted() const { return m_unpacked > kMaxUnpackedBytes; }

private:
    zip *m_zip = nullptr;
    qint64 m_unpacked = 0;
};

// A zip file made in memory: the members in the order added, each deflated,
// with one fixed time so that the same content gives the same bytes.
class ZipWriter
{
public:
    void add(const QString &name, QByteArray data);
    // The whole file; "" or why it could not be made.
    [[nodiscard]] QString finish(QByteArray *out);

private:
    struct Member
    {
        QString name;
        QByteArray data;
    };
    std::list<Member> m_members;
};

} // namespace exchange
