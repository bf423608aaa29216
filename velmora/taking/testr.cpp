/*
 * Runs one test from its INI file. ShowQuestion loads the document afresh and prepares a question,
 * CheckAnswer scores the selection against that same loaded document, and BuildResult loads it
 * once more and gathers the result. They share testDoc, questionNo, rightCount and the answer
 * marks, so CheckAnswer has to follow the ShowQuestion of its question. The static members check a
 * name, a file or a stored value without a run.
 */
#include "testr.h"

#include "grading.h"
#include "testfile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

testr::testr(const QString &testPath) : b1(testPath) {}

QuestionView testr::ShowQuestion(int32_t rr)
{
    testDoc.setFileName(b1);
    questionCount = testDoc.Value(testfile::kMain, testfile::kKolvo);
    testTitle = testDoc.Value(testfile::kMain, testfile::kTitle);
    // An unusable count leaves the earlier total in place, which BuildResult falls back on.
    if (const auto total = questionTotal()) {
        m_lastGoodTotal = *total;
    }
    // CheckAnswer takes its key and the number of its mark from here.
    questionNo = rr;

    const QString n = QString::number(rr);
    QuestionView view;
    view.question = QStringLiteral("Вопрос №") + n + QStringLiteral(": ") +
                    testDoc.Value(testfile::kQuestions, testfile::questionKey(rr));
    for (int k = 1; k <= 4; ++k) {
        const QString text = testDoc.Value(testfile::kVariants, testfile::variantKey(k, rr));
        // an absent key is not empty: its button stays and shows the marker
        view.visible[k - 1] = !text.isEmpty();
        view.captions[k - 1] = text;
    }
    view.caption = QStringLiteral("Тест: вопрос № ") + n + QStringLiteral(" из ") + questionCount;
    return view;
}

QString testr::FirstCaption() const
{
    return QStringLiteral("Тест: вопрос №1 из ") + questionCount;
}

void testr::CheckAnswer(int selected)
{
    const int correct =
        correctVariant(testDoc.Value(testfile::kPravVariants, testfile::correctKey(questionNo)));
    // An unusable key gives 0, the same as no selection; the range check keeps 0 == 0 from earning
    // a point.
    const bool right = selected >= 1 && selected <= 4 && selected == correct;
    if (right) {
        ++rightCount;
    }
    // Wrong and unselected answers are marked too, so the item analysis sees every question
    // checked.
    answers.append({questionNo, selected, right});
}

bool testr::IsLast(int32_t rr) const
{
    // Without a usable count this is false for any rr; with "012" it turns true at rr 12.
    const auto total = questionTotal();
    return total && rr >= *total;
}

ResultView testr::BuildResult(const QString &username, const QString &hl)
{
    testDoc.setFileName(b1);
    questionCount = testDoc.Value(testfile::kMain, testfile::kKolvo);
    testTitle = testDoc.Value(testfile::kMain, testfile::kTitle);
    testAuthor = testDoc.Value(testfile::kMain, testfile::kAuthor);
    testTopic = testDoc.Value(testfile::kMain, QStringLiteral("tema"));

    // The run ended on a good count; should the file have changed since,
    // the score keeps to the count the run ended with.
    const int32_t total = questionTotal().value_or(m_lastGoodTotal);

    ResultView r;
    r.score = grading::Score(total, rightCount).value_or(0);
    r.band = grading::Band(r.score);
    r.comment = grading::Comment(r.band);
    r.Namer = QStringLiteral("Имя и фамилия: ") + username;
    r.tema = QStringLiteral("Тест под названием ") + testTitle + QStringLiteral(", на тему ") +
             testTopic;
    r.Author = QStringLiteral("Автор теста: ") + testAuthor;
    r.Kolvo = QStringLiteral("Количество вопросов: ") + questionCount;
    r.Prav = QStringLiteral("Правильных ответов: ") + QString::number(rightCount);
    r.Time = QStringLiteral("Время: ") + hl;
    r.resultat = grading::ResultCaption(r.score);
    usedTime = hl;
    r.username = username;
    r.testTitle = testTitle;
    r.testTopic = testTopic;
    r.rightCount = rightCount;
    r.usedTime = usedTime;
    r.questionCount = questionCount;
    r.answers = answers;
    return r;
}

QString testr::SignInProblem(const QString &name)
{
    // Tested first, since an empty name has no blank either and would get the other message.
    if (name.isEmpty()) {
        return QStringLiteral("Вы забыли ввести своё имя и фамилию");
    }
    // first and last name: a blank is what counts, tabs do not
    if (!name.contains(u' ')) {
        return QStringLiteral("Вы ввели не полные данные");
    }
    return QString();
}

QString testr::CheckTestFile(const QString &path)
{
    const QString name = QDir::toNativeSeparators(path);
    // clsINI treats an absent file as an empty document, so without this test the message would
    // blame the question count.
    if (!QFileInfo(path).isFile()) {
        return QStringLiteral("Файл теста не найден!");
    }
    clsINI doc;
    doc.setFileName(path);
    const QString count = doc.Value(testfile::kMain, testfile::kKolvo);
    if (countValue(count)) {
        return QString();
    }
    // "Kolvo=" is present but empty, so it passes on to the message below, which quotes it.
    if (clsINI::isMissing(count)) {
        return QStringLiteral("Тест из файла «%1» нельзя начать: в нём не указано число вопросов.")
            .arg(name);
    }
    // The arg() that takes three texts fills all places in one pass, so a "%2" inside the path
    // stays as it is.
    return QStringLiteral("Тест из файла «%1» нельзя начать: число вопросов «%2» должно быть "
                          "целым числом от 1 до %3.")
        .arg(name, count, QString::number(testfile::kMaxQuestions));
}

QString testr::BrokenCountMessage() const
{
    return QStringLiteral("Файл теста «%1» изменился во время тестирования: число вопросов в нём "
                          "теперь неверно. Тест прерван, результат не сохранён.")
        .arg(QDir::toNativeSeparators(b1));
}

std::optional<int32_t> testr::countValue(const QString &kolvo)
{
    if (clsINI::isMissing(kolvo)) {
        return std::nullopt;
    }
    bool whole = false;
    const int64_t value = testfile::leadingNumber(kolvo.trimmed(), &whole);
    // The range is checked on 64 bits, before the value is narrowed to 32.
    if (!whole || value < 1 || value > testfile::kMaxQuestions) {
        return std::nullopt;
    }
    return int32_t(value);
}

int testr::correctVariant(const QString &value)
{
    if (clsINI::isMissing(value)) {
        return 0;
    }
    bool ok = false;
    // The C locale reads a point as the decimal sign whatever the user's locale: "2.0" gives 2,
    // while "2.5" matches none of the four and gives 0.
    const double number = QLocale::c().toDouble(value.trimmed(), &ok);
    if (!ok) {
        return 0;
    }
    for (int k = 1; k <= 4; ++k) {
        if (number == double(k)) {
            return k;
        }
    }
    return 0;
}
