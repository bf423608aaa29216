/*
 * Wraps libzip so that archives are read from and built in memory, with failures returned as text
 * for the user. ZipReader opens a caller's bytes, finds members by name and unpacks them while
 * counting the output of all reads together. ZipWriter only collects members in add; finish does
 * all the libzip work in one go. Much of the code is about ownership: libzip takes over a source
 * when a call succeeds and leaves it to the caller when it fails.
 */
#include "ziparchive.h"

#include "imported.h"

#include <zip.h>

#include <ctime>

namespace exchange {

namespace {

QString zipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text belongs to the error object, so it is copied before zip_error_fini releases it.
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString damaged(const QString &why)
{
    return QStringLiteral("архив zip повреждён или не является архивом (%1)").arg(why);
}

QString tooLarge()
{
    // Shifting by 20 bits turns bytes into megabytes of 1048576.
    return QStringLiteral("архив распаковывается больше чем в %1 МБ: такой файл не может быть "
                          "тестом")
        .arg(kMaxUnpackedBytes >> 20);
}

// Members a package may list; a test has no more questions.
constexpr zip_int64_t kMaxMembers = 200000;

} // namespace

ZipReader::~ZipReader()
{
    if (m_zip) {
        // Discarding closes the archive without trying to write anything back.
        zip_discard(m_zip);
    }
}

QString ZipReader::open(QByteArrayView data)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source =
        zip_source_buffer_create(data.data(), zip_uint64_t(data.size()), 0, &error);
    if (!source) {
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return damaged(why);
    }
    // ZIP_CHECKCONS adds libzip's consistency checks and refuses an archive that fails them.
    m_zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_zip) {
        // A failed open does not take the source over, so it is freed here; after a successful one
        // it goes with m_zip.
        zip_source_free(source);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return damaged(why);
    }
    zip_error_fini(&error);
    // m_zip stays set after this refusal, and the destructor releases it.
    if (zip_get_num_entries(m_zip, 0) > kMaxMembers) {
        return QStringLiteral("в архиве zip больше %1 файлов").arg(kMaxMembers);
    }
    return QString();
}

QStringList ZipReader::names() const
{
    QStringList list;
    if (!m_zip) {
        return list;
    }
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // A member whose name cannot be got is left out, so a position in the list need not be the
        // member's index in the archive.
        if (const char *name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS)) {
            list.append(QString::fromUtf8(name));
        }
    }
    return list;
}

bool ZipReader::contains(const QString &name) const
{
    return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_ENC_GUESS) >= 0;
}

QString ZipReader::read(const QString &name, QByteArray *out)
{
    out->clear();
    if (!m_zip) {
        return damaged(QStringLiteral("не открыт"));
    }
    // m_unpacked never goes down, so once the budget is passed every later read ends here.
    if (exhausted()) {
        return tooLarge();
    }
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (index < 0) {
        return QStringLiteral("в архиве нет файла «%1»").arg(name);
    }
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file) {
        return QStringLiteral("файл «%1» архива не читается: %2")
            .arg(name, QString::fromUtf8(zip_strerror(m_zip)));
    }
    QString problem;
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            problem = QStringLiteral("файл «%1» архива повреждён: %2")
                          .arg(name, QString::fromUtf8(zip_file_strerror(file)));
            break;
        }
        if (got == 0) {
            break;
        }
        // Counted across members and before appending: with a budget of 100, a member of 70 passes
        // and a next one of 40 brings 110 and fails. Exactly 100 is still accepted, and reading a
        // member twice counts it twice.
        m_unpacked += got;
        // the sizes in the directory may lie: count what really comes out
        if (m_unpacked > kMaxUnpackedBytes) {
            problem = tooLarge();
            break;
        }
        out->append(buffer, qsizetype(got));
    }
    zip_fclose(file);
    if (!problem.isEmpty()) {
        // A failed read leaves out empty, never holding the part that came out before the error.
        out->clear();
    }
    return problem;
}

void ZipWriter::add(const QString &name, QByteArray data)
{
    m_members.push_back({name, std::move(data)});
}

QString ZipWriter::finish(QByteArray *out)
{
    out->clear();
    zip_error_t error;
    zip_error_init(&error);
    // A source with no data serves as a growing buffer in memory that the archive is written to.
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        if (buffer) {
            zip_source_free(buffer);
        }
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return QStringLiteral("Не удалось создать архив zip: %1").arg(why);
    }
    zip_error_fini(&error);
    zip_source_keep(buffer);             // read back after the archive is closed
    const time_t fixedTime = 1262304000; // 1 Jan 2010: the same bytes for the same test
    QString problem;
    for (const Member &member : m_members) {
        // libzip does not copy these bytes and reads them only in zip_close, so m_members must
        // stay unchanged until then.
        zip_source_t *data = zip_source_buffer(archive, member.data.constData(),
                                               zip_uint64_t(member.data.size()), 0);
        const zip_int64_t index =
            data ? zip_file_add(archive, member.name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8)
                 : -1;
        // Adding a name that is already in the archive fails too, so member names must be unique.
        // The source is still ours in that case.
        if (index < 0) {
            if (data) {
                zip_source_free(data);
            }
            problem = QString::fromUtf8(zip_strerror(archive));
            break;
        }
        zip_file_set_mtime(archive, zip_uint64_t(index), fixedTime, 0);
    }
    if (!problem.isEmpty()) {
        zip_discard(archive);
    } else if (zip_close(archive) != 0) {
        problem = QString::fromUtf8(zip_strerror(archive));
        // A failed zip_close leaves the archive open, so it is discarded, after its error text has
        // been taken.
        zip_discard(archive);
    } else if (zip_source_open(buffer) == 0) {
        // The size is found by going to the end, then the whole buffer is read from the start.
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        out->resize(qsizetype(size));
        if (zip_source_read(buffer, out->data(), zip_uint64_t(size)) != size) {
            out->clear();
            problem = zipError(ZIP_ER_READ);
        }
        zip_source_close(buffer);
    } else {
        problem = zipError(ZIP_ER_READ);
    }
    // Gives up the reference taken by zip_source_keep; the archive dropped its own when closed or
    // discarded.
    zip_source_free(buffer);
    return problem.isEmpty() ? QString()
                             : QStringLiteral("Не удалось создать архив zip: %1").arg(problem);
}

} // namespace exchange
