/*
 * Reads a whole test file into memory and writes it out in one of three exchange formats. ReadTest
 * fills a Content from the INI file, Encode turns it into bytes through the writer of the chosen
 * format, and Export puts those bytes on disk. Filter, FormatOf and Extension tie the save dialog
 * to the same formats. Functions that can fail return an empty string on success and otherwise a
 * message for the user.
 */
#include "testexport.h"

#include "authoring/testentry.h"
#include "documents/clsINI.h"
#include "gift.h"
#include "moodlexml.h"
#include "qti.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace testexport {

namespace {
// These texts are both shown in the dialog and compared in FormatOf, so the filter passed there
// must be one of them unchanged.
const QString kGift = QStringLiteral("GIFT (*.gift)");
const QString kMoodle = QStringLiteral("Moodle XML (*.xml)");
const QString kQti = QStringLiteral("Пакет QTI 2.1 (*.zip)");
} // namespace

QString Filter()
{
    // Qt's file dialogs separate filter entries with ";;".
    return kGift + QStringLiteral(";;") + kMoodle + QStringLiteral(";;") + kQti;
}

Format FormatOf(const QString &filter, const QString &path)
{
    // The ending typed by the user wins over the filter: "quiz.XML" under the GIFT filter gives
    // MoodleXml. The filter decides only for other endings, so "quiz.txt" under the QTI filter
    // gives QtiPackage.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"gift") {
        return Format::Gift;
    }
    if (suffix == u"xml") {
        return Format::MoodleXml;
    }
    if (suffix == u"zip") {
        return Format::QtiPackage;
    }
    if (filter == kMoodle) {
        return Format::MoodleXml;
    }
    if (filter == kQti) {
        return Format::QtiPackage;
    }
    return Format::Gift;
}

QString Extension(Format format)
{
    switch (format) {
    case Format::MoodleXml:
        return QStringLiteral(".xml");
    case Format::QtiPackage:
        return QStringLiteral(".zip");
    case Format::Gift:
        break;
    }
    return QStringLiteral(".gift");
}

QString ReadTest(const QString &path, testfile::Content *content)
{
    *content = testfile::Content();
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) {
        return QStringLiteral("Файл теста «%1» не найден.").arg(shown);
    }
    clsINI doc;
    doc.setFileName(path);
    const auto value = [&](const QString &section, const QString &key) {
        const QString v = doc.Value(section, key);
        return clsINI::isMissing(v) ? QString() : v;
    };
    content->title = value(testfile::kMain, testfile::kTitle);
    content->topic = value(testfile::kMain, testfile::kTema);
    content->author = value(testfile::kMain, testfile::kAuthor);
    content->countText = value(testfile::kMain, testfile::kKolvo);
    // The number stays 64-bit until the range is checked, so the narrowing casts below cannot
    // change it.
    const int64_t count = testfile::leadingNumber(content->countText);
    if (count < 1 || count > testfile::kMaxQuestions) {
        return QStringLiteral("В файле теста «%1» число вопросов «%2» не от 1 до %3.")
            .arg(shown, content->countText)
            .arg(testfile::kMaxQuestions);
    }
    content->questions.resize(size_t(count));
    for (int32_t n = 1; n <= int32_t(count); ++n) {
        // Keys count from 1 and the vectors from 0: question 1, variant 4 lands in
        // questions[0].variants[3].
        testfile::Question &q = content->questions[size_t(n - 1)];
        q.text = value(testfile::kQuestions, testfile::questionKey(n));
        for (int v = 1; v <= 4; ++v) {
            q.variants[size_t(v - 1)] = value(testfile::kVariants, testfile::variantKey(v, n));
        }
        const QString right = value(testfile::kPravVariants, testfile::correctKey(n));
        if (!testentry::NamesAVariant(right)) {
            // On this return content is partly filled: questions after n are still blank, so a
            // caller must not use it.
            return QStringLiteral("В вопросе %1 теста «%2» не указан правильный вариант ответа. "
                                  "Исправьте тест в редакторе.")
                .arg(n)
                .arg(shown);
        }
        q.correct = int(testfile::leadingNumber(right));
    }
    return QString();
}

QString Encode(const testfile::Content &content, Format format, QByteArray *out)
{
    switch (format) {
    case Format::Gift:
        *out = gift::Write(content);
        return QString();
    case Format::MoodleXml:
        *out = moodlexml::Write(content);
        return QString();
    case Format::QtiPackage:
        break;
    }
    // The package writer is the one encoder here that can report a problem of its own.
    return qti::WritePackage(content, out);
}

QString Export(const testfile::Content &content, Format format, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QByteArray bytes;
    // Encoding comes before the file is opened, so a test that cannot be encoded leaves the disk
    // untouched.
    if (QString problem = Encode(content, format, &bytes); !problem.isEmpty()) {
        return problem;
    }
    // QSaveFile writes to a temporary file, and an existing file at path is replaced only by
    // commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("Не удалось создать файл «%1»: %2").arg(shown, file.errorString());
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        return QStringLiteral("Не удалось записать файл «%1»: %2").arg(shown, file.errorString());
    }
    return QString();
}

} // namespace testexport
