/*
 * Keeps a running test on disk so that it can be taken up again after the program was cut off.
 * begin() claims a fresh name by its lock, writes the question order if it differs from the
 * file's, opens the answer and clock parts and writes the header last; from then on recordAnswer()
 * and recordClocks() write fixed-size records in place. To take up an old run, a path from
 * journals() goes through claim(), read() and resume(), in that order, since the later calls work
 * on the path that claim() sets. remove(), setAside() or release() ends the hold. Methods
 * returning a QString give an empty one for success and otherwise a message for the user.
 */
#include "runjournal.h"

#include "documents/testfile.h"
#include "grading.h"
#include "system/platform.h"
#include "system/systemreason.h"
#include "testclocks.h"
#include "testr.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>
#include <QtEndian>

#include <algorithm>

namespace {

// The parts of one journal, <id> and a suffix each.
const QString kHeader = QStringLiteral(".run");
// Fixed-size records back to back: answer k, counted from 0, starts at k * kAnswerBytes.
const QString kAnswers = QStringLiteral(".ans");
// Written only when the order differs from the file's; the header's "order" flag tells read()
// whether to expect it.
const QString kOrder = QStringLiteral(".ord");
const QString kClock = QStringLiteral(".clk");
const QString kLock = QStringLiteral(".lock");
// Not a suffix but a subfolder of the journal folder. journals() does not look into subfolders, so
// what was moved there is not listed again.
const QString kSetAside = QStringLiteral("set-aside");

// Magic, answer count and sequence number take 4 bytes each, the seven clocks 14, which makes 26;
// two zero bytes follow and the checksum fills bytes 28 to 31.
constexpr int kClockBytes = 32;
// Stored little-endian, so the bytes on disk read V, C, L, K in this order.
constexpr quint32 kClockMagic = 0x4b4c4356; // "VCLK"
constexpr quint32 kOrderMagic = 0x44524f56; // "VORD"
// read() takes no more than this from a header; a longer one is cut, no longer parses as JSON and
// is reported as damaged.
constexpr qint64 kMaxHeaderBytes = 1 << 20;

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// FNV-1a over the bytes: enough to tell a torn or damaged record
quint32 checksum(const char *data, qsizetype size)
{
    // Unsigned arithmetic is meant to wrap at 32 bits. The cast to uint8_t below matters: where
    // char is signed, a byte from 0x80 up would be sign-extended and give another sum.
    quint32 h = 2166136261u;
    for (qsizetype i = 0; i < size; ++i) {
        h ^= uint8_t(data[i]);
        h *= 16777619u;
    }
    return h;
}

// The position in the array is the format: clocksFromJson() assigns the numbers back in this same
// order, so the two lists must change together.
QJsonArray clocksToJson(const RunClocks &c)
{
    return {c.limitMin, c.minLeft, c.secLeft, c.tickLeft, c.minUsed, c.secUsed, c.tickUsed};
}

// A missing value or one that is no array gives an empty array and fails on the size. On false, *c
// may already be partly filled, so the caller must discard it, as read() does with its local
// state.
bool clocksFromJson(const QJsonValue &value, RunClocks *c)
{
    const QJsonArray a = value.toArray();
    if (a.size() != 7) {
        return false;
    }
    int16_t *fields[] = {&c->limitMin, &c->minLeft, &c->secLeft, &c->tickLeft,
                         &c->minUsed,  &c->secUsed, &c->tickUsed};
    for (qsizetype i = 0; i < 7; ++i) {
        // Anything but a whole number becomes -1 and is refused with the negatives; the upper
        // bound keeps the cast to int16_t from changing the value.
        const qint64 v = a.at(i).toInteger(-1);
        if (v < 0 || v > 32767) {
            return false;
        }
        *fields[i] = int16_t(v);
    }
    return c->limitMin >= 1;
}

// The answer count ties the clocks to a point in the run, and the sequence number tells which of
// the two slots was written later.
QByteArray clockRecord(int32_t answered, quint32 seq, const RunClocks &c)
{
    QByteArray bytes(kClockBytes, '\0');
    char *p = bytes.data();
    qToLittleEndian<quint32>(kClockMagic, p);
    qToLittleEndian<qint32>(answered, p + 4);
    qToLittleEndian<quint32>(seq, p + 8);
    const int16_t fields[] = {c.limitMin, c.minLeft, c.secLeft, c.tickLeft,
                              c.minUsed,  c.secUsed, c.tickUsed};
    for (qsizetype i = 0; i < 7; ++i) {
        qToLittleEndian<qint16>(fields[i], p + 12 + 2 * i);
    }
    // The sum covers the first 28 bytes, padding included, so a record with old and new bytes
    // mixed fails the comparison on reading.
    qToLittleEndian<quint32>(checksum(p, kClockBytes - 4), p + kClockBytes - 4);
    return bytes;
}

// The clocks of the newer whole record of the two that belongs to that
// answer; a record torn by a cut-off write leaves the other one
bool clocksFromRecords(const QByteArray &bytes, int32_t answered, RunClocks *c)
{
    bool found = false;
    quint32 newest = 0;
    // An incomplete piece at the end is not looked at. When no record qualifies, *c keeps what the
    // caller put there.
    for (qsizetype at = 0; at + kClockBytes <= bytes.size(); at += kClockBytes) {
        const char *p = bytes.constData() + at;
        // The count must match exactly: if answer 6 reached the disk but both clock records still
        // say 5, they are older than the clocks stored with answer 6 and must not replace them.
        if (qFromLittleEndian<quint32>(p) != kClockMagic ||
            qFromLittleEndian<quint32>(p + kClockBytes - 4) != checksum(p, kClockBytes - 4) ||
            qFromLittleEndian<qint32>(p + 4) != answered) {
            continue;
        }
        const quint32 seq = qFromLittleEndian<quint32>(p + 8);
        // With sequence numbers 8 and 7 in the two slots, 8 is taken first and 7 skipped; the
        // other way round, 8 replaces 7.
        if (found && seq <= newest) {
            continue;
        }
        // Read into a separate value, so that a record refused below leaves *c untouched.
        RunClocks read;
        int16_t *fields[] = {&read.limitMin, &read.minLeft, &read.secLeft, &read.tickLeft,
                             &read.minUsed,  &read.secUsed, &read.tickUsed};
        bool sound = true;
        for (qsizetype i = 0; i < 7; ++i) {
            *fields[i] = qFromLittleEndian<qint16>(p + 12 + 2 * i);
            sound = sound && *fields[i] >= 0;
        }
        if (!sound || read.limitMin < 1) {
            continue;
        }
        *c = read;
        newest = seq;
        found = true;
    }
    return found;
}

// One answer with the clocks right after it: question, variant, right, the
// seven clocks, and a checksum over them
QByteArray answerRecord(const AnswerMark &mark, const RunClocks &c)
{
    // Question at 0, variant at 4, right at 5, clocks from 6 to 19, checksum in the last four
    // bytes; kAnswerBytes therefore cannot be less than 24.
    QByteArray bytes(RunJournal::kAnswerBytes, '\0');
    char *p = bytes.data();
    qToLittleEndian<qint32>(mark.question, p);
    p[4] = char(mark.variant);
    p[5] = mark.right ? 1 : 0;
    const int16_t fields[] = {c.limitMin, c.minLeft, c.secLeft, c.tickLeft,
                              c.minUsed,  c.secUsed, c.tickUsed};
    for (qsizetype i = 0; i < 7; ++i) {
        qToLittleEndian<qint16>(fields[i], p + 6 + 2 * i);
    }
    qToLittleEndian<quint32>(checksum(p, RunJournal::kAnswerBytes - 4),
                             p + RunJournal::kAnswerBytes - 4);
    return bytes;
}

// p must point at kAnswerBytes readable bytes. Once the checksum fits, *mark and *c are filled
// even if the ranges then fail, so their contents count only on true.
bool answerFromRecord(const char *p, AnswerMark *mark, RunClocks *c)
{
    constexpr int n = RunJournal::kAnswerBytes;
    // A stretch of zeros, as a cut-off write may leave, fails here: over zero bytes FNV-1a stays
    // odd and so cannot equal a stored 0.
    if (qFromLittleEndian<quint32>(p + n - 4) != checksum(p, n - 4)) {
        return false;
    }
    mark->question = qFromLittleEndian<qint32>(p);
    mark->variant = uint8_t(p[4]);
    mark->right = p[5] == 1;
    int16_t *fields[] = {&c->limitMin, &c->minLeft, &c->secLeft, &c->tickLeft,
                         &c->minUsed,  &c->secUsed, &c->tickUsed};
    for (qsizetype i = 0; i < 7; ++i) {
        *fields[i] = qFromLittleEndian<qint16>(p + 6 + 2 * i);
    }
    return mark->question >= 1 && mark->question <= testfile::kMaxQuestions && mark->variant <= 4 &&
           uint8_t(p[5]) <= 1 && c->limitMin >= 1;
}

// Twelve bytes of magic and two counts, then four bytes for each question number and four for each
// set of variant places. With 30 of both the part is 12 + 4 * 60 = 252 bytes.
QByteArray orderBytes(const RunOrder &order)
{
    QByteArray bytes(12 + 4 * (order.questions.size() + order.variants.size()), '\0');
    char *p = bytes.data();
    qToLittleEndian<quint32>(kOrderMagic, p);
    qToLittleEndian<quint32>(quint32(order.questions.size()), p + 4);
    qToLittleEndian<quint32>(quint32(order.variants.size()), p + 8);
    p += 12;
    for (const int32_t q : order.questions) {
        qToLittleEndian<qint32>(q, p);
        p += 4;
    }
    for (const std::array<uint8_t, 4> &places : order.variants) {
        std::copy(places.begin(), places.end(), p);
        p += 4;
    }
    return bytes;
}

bool orderFromBytes(const QByteArray &bytes, RunOrder *order)
{
    if (bytes.size() < 12 || qFromLittleEndian<quint32>(bytes.constData()) != kOrderMagic) {
        return false;
    }
    const quint32 nq = qFromLittleEndian<quint32>(bytes.constData() + 4);
    const quint32 nv = qFromLittleEndian<quint32>(bytes.constData() + 8);
    // The counts are bounded before they are added or used for resize(), so a damaged count cannot
    // ask for a huge list. The size must then fit exactly: a shortened part is refused as a whole,
    // not read as far as it goes.
    if (nq > quint32(testfile::kMaxQuestions) || nv > quint32(testfile::kMaxQuestions) ||
        bytes.size() != 12 + 4 * qsizetype(nq + nv)) {
        return false;
    }
    const char *p = bytes.constData() + 12;
    order->questions.resize(nq);
    for (int32_t &q : order->questions) {
        q = qFromLittleEndian<qint32>(p);
        p += 4;
    }
    order->variants.resize(nv);
    for (std::array<uint8_t, 4> &places : order->variants) {
        std::copy(p, p + 4, places.begin());
        p += 4;
    }
    // The bytes may be whole and still describe no usable order, so the content is checked last;
    // on false *order is already overwritten.
    return order->isValid();
}

QString damaged(const QString &what)
{
    return QStringLiteral("журнал повреждён (%1)").arg(what);
}

// Returns an empty string when the folder exists or could be made. The permissions are set only on
// a folder created here; an existing one keeps its own.
QString dirProblem(const QString &folder)
{
    if (QDir(folder).exists()) {
        return QString();
    }
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("не удалось создать папку «%1»")
            .arg(QDir::toNativeSeparators(folder));
    }
    // pupils' names and answers: the owner's alone
    QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner);
    return QString();
}

} // namespace

// Touches nothing on disk; the folder is created by the first begin() or setAside().
RunJournal::RunJournal(const QString &folder)
    : m_folder(folder.isEmpty() ? defaultFolder() : folder)
{
}

// Gives up the lock but leaves the parts on disk, so a run that was not removed can still be
// resumed later.
RunJournal::~RunJournal()
{
    release();
}

QString RunJournal::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("runs-in-progress"));
}

// Swaps the header's suffix for another, "a.run" becoming "a.ans". m_path must be set, which is
// the case from claim() until release().
QString RunJournal::partPath(const QString &suffix) const
{
    return m_path.left(m_path.size() - kHeader.size()) + suffix;
}

// *state is changed only on success, and then only in the four fields that describe the file.
QString RunJournal::describeTest(const QString &path, RunJournalState *state)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return systemreason::of(file);
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError) {
        return systemreason::of(file);
    }
    const QFileInfo info(file);
    state->testPath = path;
    state->testSize = info.size();
    state->testModifiedMs = info.lastModified().toMSecsSinceEpoch();
    state->testHash = hash.result().toHex();
    return QString();
}

// Only the hash decides: a copy with a new date still counts as unchanged, while a file that
// cannot be read counts as changed.
bool RunJournal::testUnchanged(const RunJournalState &state)
{
    RunJournalState now;
    return describeTest(state.testPath, &now).isEmpty() && now.testHash == state.testHash;
}

// Drops any journal held before. If a step after claim() fails, the new journal stays claimed, so
// that remove() can still clear the parts already written.
QString RunJournal::begin(const RunJournalState &state)
{
    release();
    if (const QString problem = dirProblem(m_folder); !problem.isEmpty()) {
        return problem;
    }
    // the time first, so that the names sort in the order the runs began
    const QString id = QStringLiteral("%1-%2")
                           .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                           .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    if (!claim(QDir(m_folder).filePath(id + kHeader))) {
        return QStringLiteral("не удалось заблокировать журнал теста");
    }
    m_state = state;
    // The answers live in their part only; in memory m_answered alone says where the next record
    // goes.
    m_state.answers.clear();
    m_answered = 0;
    if (!m_state.order.isFileOrder()) {
        QSaveFile order(partPath(kOrder));
        if (!order.open(QIODevice::WriteOnly)) {
            return systemreason::of(order);
        }
        order.setPermissions(kOwnerOnly);
        const QByteArray bytes = orderBytes(m_state.order);
        if (order.write(bytes) != bytes.size() || !order.commit()) {
            return systemreason::of(order);
        }
    }
    // a fresh answers part: nothing of an earlier file of that name
    if (QFile::exists(partPath(kAnswers)) && !QFile::remove(partPath(kAnswers))) {
        return QStringLiteral("не удалось начать журнал теста");
    }
    if (const QString problem = openParts(); !problem.isEmpty()) {
        return problem;
    }
    // The header comes last because journals() finds runs by it: a start cut off earlier leaves
    // parts that are not listed.
    return writeHeader();
}

QString RunJournal::openParts()
{
    close();
    m_answers.setFileName(partPath(kAnswers));
    // Opened without truncation, since resume() needs the answers already there; begin() has
    // removed any old part beforehand.
    if (!m_answers.open(QIODevice::ReadWrite)) {
        return systemreason::of(m_answers);
    }
    m_answers.setPermissions(kOwnerOnly);
    m_clock.setFileName(partPath(kClock));
    // the clocks start afresh from the header's, which the caller writes next
    if (!m_clock.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        return systemreason::of(m_clock);
    }
    m_clock.setPermissions(kOwnerOnly);
    // The clock part is empty now, so numbering can restart: no older record with a higher number
    // is left to win over the new ones.
    m_clockSeq = 0;
    m_sinceClockSync.start();
    return QString();
}

// Needs a claimed path. It is called at the start, on resuming and at the end of a run, not for
// each answer, so during the run its clocks lag behind those in the other parts.
QString RunJournal::writeHeader()
{
    const RunJournalState &s = m_state;
    // read() looks the values up by these same names. The answers are absent, and "order" is only
    // a flag for the separate part.
    const QJsonObject o{{QStringLiteral("version"), kVersion},
                        {QStringLiteral("testPath"), s.testPath},
                        {QStringLiteral("testSize"), qint64(s.testSize)},
                        {QStringLiteral("testModified"), qint64(s.testModifiedMs)},
                        {QStringLiteral("testHash"), QString::fromLatin1(s.testHash)},
                        {QStringLiteral("testTitle"), s.testTitle},
                        {QStringLiteral("testTopic"), s.testTopic},
                        {QStringLiteral("questionCount"), s.questionCount},
                        {QStringLiteral("pupil"), s.pupil},
                        {QStringLiteral("started"), qint64(s.startedMs)},
                        {QStringLiteral("order"), !s.order.isFileOrder()},
                        {QStringLiteral("clocks"), clocksToJson(s.clocks)},
                        {QStringLiteral("endCount"), s.endCount},
                        {QStringLiteral("recordKey"), s.recordKey}};
    // the old header stays whole until the new one has replaced it
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        return systemreason::of(file);
    }
    file.setPermissions(kOwnerOnly);
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return systemreason::of(file);
    }
    return QString();
}

// Sorting by name gives the order in which the runs began, because begin() pads the time to 15
// digits. Runs held by another process are listed too; only claim() finds that out.
QStringList RunJournal::journals() const
{
    const QDir dir(m_folder);
    QStringList paths;
    for (const QString &name : dir.entryList({QStringLiteral("*") + kHeader},
                                             QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        paths << dir.filePath(name);
    }
    return paths;
}

namespace {
// A lock that names this very process, which has not taken it, was left by an
// earlier process that had the same number: Windows hands the numbers out
// again, and a restarted Velmora can get its old one. Removing it fails while
// the lock is held (an open lock file cannot be deleted there, flock here).
bool leftUnderOurNumber(QLockFile &lock)
{
    qint64 pid = 0;
    QString host;
    QString app;
    // The removal has an effect on disk, so it stands last and is reached only when the lock file
    // names this process number.
    return lock.error() == QLockFile::LockFailedError && lock.getLockInfo(&pid, &host, &app) &&
           pid == QCoreApplication::applicationPid() && lock.removeStaleLockFile();
}
} // namespace

// Any journal held before is released first, even if the new claim then fails. On false nothing is
// held and m_path is empty.
bool RunJournal::claim(const QString &headerPath)
{
    release();
    // Set before the lock is taken because partPath() derives the lock's name from it.
    m_path = headerPath;
    auto lock = std::make_unique<QLockFile>(partPath(kLock));
    // only a process that is gone leaves a stale lock, however long a run takes
    lock->setStaleLockTime(0);
    // Neither attempt waits. The second can still fail if another process takes the lock right
    // after the leftover was removed.
    if (!lock->tryLock(0) && !(leftUnderOurNumber(*lock) && lock->tryLock(0))) {
        m_path.clear();
        return false;
    }
    // it names the process and the machine: the owner's alone, as the journal is
    QFile::setPermissions(partPath(kLock), kOwnerOnly);
    m_lock = std::move(lock);
    return true;
}

// Works on the path set by claim() and changes no file. The result is gathered in a local state
// and handed over only at the end, so *state is untouched on failure.
QString RunJournal::read(RunJournalState *state)
{
    QFile header(m_path);
    if (!header.open(QIODevice::ReadOnly)) {
        return systemreason::of(header);
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(header.read(kMaxHeaderBytes), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return damaged(QStringLiteral("заголовок не читается"));
    }
    const QJsonObject o = doc.object();
    const qint64 version = o.value(QStringLiteral("version")).toInteger(0);
    // Checked before the fields, so that a header in a later format is reported as newer and not
    // as damaged. A missing version reads as 0 and is refused below as incomplete.
    if (version > kVersion) {
        return QStringLiteral("журнал записан более новой версией программы");
    }
    RunJournalState s;
    s.testPath = o.value(QStringLiteral("testPath")).toString();
    s.testSize = o.value(QStringLiteral("testSize")).toInteger();
    s.testModifiedMs = o.value(QStringLiteral("testModified")).toInteger();
    s.testHash = o.value(QStringLiteral("testHash")).toString().toLatin1();
    s.testTitle = o.value(QStringLiteral("testTitle")).toString();
    s.testTopic = o.value(QStringLiteral("testTopic")).toString();
    s.questionCount = o.value(QStringLiteral("questionCount")).toString();
    s.pupil = o.value(QStringLiteral("pupil")).toString();
    s.startedMs = o.value(QStringLiteral("started")).toInteger();
    s.endCount = o.value(QStringLiteral("endCount")).toString();
    s.recordKey = o.value(QStringLiteral("recordKey")).toString();
    const std::optional<int32_t> total = testr::countValue(s.questionCount);
    if (version < 1 || s.testPath.isEmpty() || s.testHash.isEmpty() || !total ||
        !clocksFromJson(o.value(QStringLiteral("clocks")), &s.clocks)) {
        return damaged(QStringLiteral("заголовок неполон"));
    }

    // the answers as far as they are whole; only the last one can have been
    // cut off half-way, and it is as if never given
    QFile answers(partPath(kAnswers));
    if (!answers.open(QIODevice::ReadOnly)) {
        return damaged(QStringLiteral("нет ответов"));
    }
    // One record more than allowed is read, so that a part with too many answers is noticed below
    // instead of being silently shortened.
    const QByteArray bytes = answers.read(qint64(testfile::kMaxQuestions + 1) * kAnswerBytes);
    // The division drops an incomplete tail: five and a half records give 5.
    const qsizetype whole = bytes.size() / kAnswerBytes;
    // Remains the header's clocks when no answer was given yet.
    RunClocks afterLast = s.clocks;
    s.answers.reserve(whole);
    for (qsizetype k = 0; k < whole; ++k) {
        AnswerMark mark;
        RunClocks clocks;
        if (!answerFromRecord(bytes.constData() + k * kAnswerBytes, &mark, &clocks)) {
            // Of five records, a bad third one makes the journal damaged, since answers after it
            // would shift; a bad fifth one is dropped and four answers remain.
            if (k + 1 < whole) {
                return damaged(QStringLiteral("ответ № %1").arg(k + 1));
            }
            break;
        }
        s.answers.append(mark);
        afterLast = clocks;
    }
    const int32_t answered = int32_t(s.answers.size());
    if (answered > testfile::kMaxQuestions) {
        return damaged(QStringLiteral("ответов больше, чем вопросов"));
    }
    // an ended run keeps its final clocks in the header; a last answer whose
    // header was cut off ended the run as well, with the clocks it carries
    if (s.endCount.isEmpty()) {
        s.clocks = afterLast;
        // With "30" questions and 30 answers but no end count in the header, the run is treated as
        // finished and the end count becomes "30".
        if (answered >= *total) {
            s.endCount = s.questionCount;
        }
    }

    // Without the flag the order stays as a new state has it. With it, each list must be empty or
    // have one entry per question; otherwise the answers could not be matched to their questions.
    if (o.value(QStringLiteral("order")).toBool()) {
        QFile order(partPath(kOrder));
        if (!order.open(QIODevice::ReadOnly) ||
            !orderFromBytes(order.read(12 + 8 * qint64(testfile::kMaxQuestions)), &s.order) ||
            (!s.order.questions.isEmpty() && s.order.questions.size() != *total) ||
            (!s.order.variants.isEmpty() && s.order.variants.size() != *total)) {
            return damaged(QStringLiteral("порядок вопросов"));
        }
    }

    // the clocks of the second the run was cut off, when they belong to its last answer
    QFile clock(partPath(kClock));
    // This part is optional: if it is missing, torn or belongs to another answer, the clocks found
    // so far stand.
    if (clock.open(QIODevice::ReadOnly)) {
        (void)clocksFromRecords(clock.read(qint64(2) * kClockBytes), answered, &s.clocks);
    }
    *state = s;
    return QString();
}

// Expects the journal claimed and the state as read() returned it. The answers are not written
// again, only their number is taken over.
QString RunJournal::resume(const RunJournalState &state)
{
    m_state = state;
    m_state.answers.clear();
    m_answered = int32_t(state.answers.size());
    // the clocks as read go into the header before their own part starts afresh
    if (const QString problem = writeHeader(); !problem.isEmpty()) {
        return problem;
    }
    if (const QString problem = openParts(); !problem.isEmpty()) {
        return problem;
    }
    // Cuts off what read() dropped: with four sound answers and a torn fifth, the part shrinks to
    // four records and the next answer starts on a clean boundary.
    if (!m_answers.resize(qint64(m_answered) * kAnswerBytes)) {
        return systemreason::of(m_answers);
    }
    return QString();
}

// A non-empty endCount marks the last answer and also puts the final clocks into the header. The
// answer is synced before that, so if the header write is cut off, read() still has the answer and
// its clocks.
QString RunJournal::recordAnswer(const AnswerMark &mark, const RunClocks &clocks,
                                 const QString &endCount)
{
    if (!m_answers.isOpen()) {
        return QStringLiteral("журнал теста не открыт");
    }
    // one record in place, one sync: the cost is the same at every question
    const QByteArray bytes = answerRecord(mark, clocks);
    // The place follows from m_answered, which grows only after the sync succeeded; after a
    // failure the next call writes over the same place.
    if (!m_answers.seek(qint64(m_answered) * kAnswerBytes) ||
        m_answers.write(bytes) != bytes.size() || !platform::syncToDisk(m_answers)) {
        return systemreason::of(m_answers);
    }
    ++m_answered;
    if (endCount.isEmpty()) {
        return QString();
    }
    m_state.clocks = clocks;
    m_state.endCount = endCount;
    return writeHeader();
}

// Unlike recordAnswer(), this does not wait for the disk each time, which keeps frequent calls
// cheap.
QString RunJournal::recordClocks(const RunClocks &clocks)
{
    if (!m_clock.isOpen()) {
        return QStringLiteral("журнал теста не открыт");
    }
    // two records in turn: a write cut off half-way leaves the one before
    const quint32 seq = ++m_clockSeq;
    // The sequence number picks the slot: 1 goes to byte 32, 2 to byte 0, 3 to byte 32 again, so
    // the record written just before is not overwritten.
    const QByteArray bytes = clockRecord(m_answered, seq, clocks);
    if (!m_clock.seek(qint64(seq % 2) * kClockBytes) || m_clock.write(bytes) != bytes.size() ||
        !m_clock.flush()) {
        return systemreason::of(m_clock);
    }
    // in the system's cache at once (a killed process loses nothing), on the
    // disk every few seconds (a power cut loses at most those)
    if (m_sinceClockSync.elapsed() >= kClockSyncMs) {
        m_sinceClockSync.restart();
        if (!platform::syncToDisk(m_clock)) {
            return systemreason::of(m_clock);
        }
    }
    return QString();
}

// Closes the files only; the path and the lock stay, so the journal is still held.
void RunJournal::close()
{
    m_answers.close();
    m_clock.close();
}

// Does nothing when no journal is claimed. The lock is given up even if the header could not be
// deleted, and the path is then forgotten.
QString RunJournal::remove()
{
    if (m_path.isEmpty()) {
        return QString();
    }
    close();
    // the header first: parts without one are never offered
    QString problem;
    QFile header(m_path);
    if (header.exists() && !header.remove()) {
        problem = systemreason::of(header);
    }
    // If the header is still there the other parts are kept with it, so that the run remains
    // readable.
    if (problem.isEmpty()) {
        for (const QString &suffix : {kAnswers, kOrder, kClock}) {
            (void)QFile::remove(partPath(suffix)); // absent when never written
        }
    }
    release();
    return problem;
}

// *where is filled even when the move fails. After a failure the journal stays claimed, and a
// second call carries on, since parts already moved are skipped.
QString RunJournal::setAside(QString *where)
{
    close();
    const QString target = QDir(m_folder).filePath(kSetAside);
    if (where) {
        *where = target;
    }
    if (const QString problem = dirProblem(target); !problem.isEmpty()) {
        return problem;
    }
    // the parts first, the header last: a header left behind is offered again
    for (const QString &suffix : {kAnswers, kOrder, kClock, kHeader}) {
        const QString from = partPath(suffix);
        if (!QFile::exists(from)) {
            continue;
        }
        QFile file(from);
        // QFile::rename() does not overwrite, so a file of the same name in the target folder
        // makes the move fail.
        if (!file.rename(QDir(target).filePath(QFileInfo(from).fileName()))) {
            return systemreason::of(file);
        }
    }
    release();
    return QString();
}

// The files are closed before the lock goes, so that another process claiming the journal does not
// meet them still open here. Calling it with nothing held is harmless.
void RunJournal::release()
{
    close();
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
    m_path.clear();
}

// Builds the result from the state alone, without touching the journal's files.
ResultView RunJournal::interruptedResult(const RunJournalState &state)
{
    ResultView r;
    r.username = state.pupil;
    r.testTitle = state.testTitle;
    r.testTopic = state.testTopic;
    r.questionCount = state.questionCount;
    r.recordKey = state.recordKey;
    r.answers = state.answers;
    r.rightCount = int32_t(std::count_if(state.answers.cbegin(), state.answers.cend(),
                                         [](const AnswerMark &mark) { return mark.right; }));
    r.usedTime =
        testclocks::timeText(state.clocks.minUsed, state.clocks.secUsed, state.clocks.tickUsed);
    // The whole test counts, not just the part reached: with 30 questions, 10 answered and 8 of
    // them right, the score is taken from 30 and 8. A count that is no number gives 0.
    const int32_t total = testr::countValue(state.questionCount).value_or(0);
    r.score = grading::Score(total, r.rightCount).value_or(0);
    // the score on the whole test, as the summary reads it, and the mark
    r.resultat =
        grading::ResultCaption(r.score) +
        QStringLiteral(" (тест прерван на вопросе %1 из %2)").arg(state.position()).arg(total);
    return r;
}
