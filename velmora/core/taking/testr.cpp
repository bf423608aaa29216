/*
 * Carries one run from its first question to its result. The file is loaded again for each
 * question and for the result, so it may change mid-run; a failed load leaves the last good copy
 * in testDoc. Start() or Resume() sets the state up, Next() scores the question on screen and
 * moves on, and BuildResult() scores the run on the count it ended with. An answer is checked
 * against the copy its question came from, so scoring has to come before the next load.
 */
#include "testr.h"

#include "documents/testfile.h"
#include "grading.h"
#include "system/systemreason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cmath>

testr::testr(const QString &testPath) : b1(testPath) {}

QString testr::reload()
{
    // only a regular file is opened: a pipe or a device would block the window
    const QFileInfo info(b1);
    if (!info.isFile()) {
        return systemreason::fromErrno(!info.exists() ? ENOENT : info.isDir() ? EISDIR : EINVAL);
    }
    QFile file(b1);
    if (!file.open(QIODevice::ReadOnly)) {
        return systemreason::of(file);
    }
    const QByteArray bytes = file.readAll();
    // Checked before testDoc is touched: a read that breaks off halfway must not replace the last
    // good copy with part of a test.
    if (file.error() != QFileDevice::NoError) {
        return systemreason::of(file);
    }
    testDoc.bindEmpty(b1);
    testDoc.loadBytes(bytes);
    return QString();
}

QuestionView testr::ShowQuestion(int32_t rr)
{
    // a file gone or unreadable mid-run: go on from the copy read last, so
    // nothing answered is lost
    m_lastFromCopy = !reload().isEmpty();
    return present(rr);
}

// Besides building the view, this takes the count and title from the present copy and sets
// questionNo, the number CheckAnswer() scores against. It must therefore run for a question before
// that question is answered.
QuestionView testr::present(int32_t rr)
{
    questionCount = testDoc.Value(testfile::kMain, testfile::kKolvo);
    testTitle = testDoc.Value(testfile::kMain, testfile::kTitle);
    // the pupil sees positions; the file's numbers stay behind them
    const int32_t q = order.fileQuestion(rr);
    questionNo = q;

    const QString n = QString::number(rr);
    QuestionView view;
    view.question = QStringLiteral("Вопрос №") + n + QStringLiteral(": ") +
                    testDoc.Value(testfile::kQuestions, testfile::questionKey(q));
    for (int k = 1; k <= 4; ++k) {
        // Both numbers in the key are the file's: slot k is translated at position rr, and q is
        // the question already looked up for it.
        const QString text =
            testDoc.Value(testfile::kVariants, testfile::variantKey(order.fileVariant(rr, k), q));
        // an absent key is not empty: its button stays and shows the marker
        view.visible[k - 1] = !text.isEmpty();
        view.captions[k - 1] = text;
    }
    view.caption = QStringLiteral("Тест: вопрос № ") + n + QStringLiteral(" из ") + questionCount;
    return view;
}

RunStep testr::Start()
{
    rightCount = 0;
    answers.clear();
    // Left over from an earlier run, this would make BuildResult() score the new run on the old
    // count.
    m_endTotal = 0;
    m_endCount.clear();
    m_lastFromCopy = false;
    RunStep step;
    step.rr = 1;
    if (!reload().isEmpty()) {
        step.kind = RunStep::Kind::Unreadable;
        step.message = QStringLiteral("Не удаётся прочитать файл теста «%1».")
                           .arg(QDir::toNativeSeparators(b1));
        return step;
    }
    questionCount = testDoc.Value(testfile::kMain, testfile::kKolvo);
    const std::optional<int32_t> total = questionTotal();
    // The order has to exist before present(1), which looks question 1 up through it. Without a
    // usable count there is no length to shuffle, so the file's order stands.
    order = total ? RunOrder::make(*total, shuffleQuestions, shuffleVariants,
                                   random ? *random : *QRandomGenerator::global())
                  : RunOrder();
    step.view = present(1);
    if (!total) {
        step.kind = RunStep::Kind::CountBroken;
        step.message = refusal(b1, questionCount);
        return step;
    }
    // a count past the last question would show empty questions scored wrong
    if (const int32_t missing = firstMissingQuestion(*total); missing > 0) {
        step.kind = RunStep::Kind::CountBroken;
        step.message =
            QStringLiteral("Тест из файла «%1» нельзя начать: число вопросов «%2» "
                           "больше, чем вопросов в файле (в нём нет вопроса № %3).")
                .arg(QDir::toNativeSeparators(b1), questionCount, QString::number(missing));
    }
    return step;
}

RunStep testr::Resume(const AnswerMarks &given, const RunOrder &runOrder, const QString &endCount)
{
    answers = given;
    // Points are recounted from the stored marks, not scored again, so a correct answer edited in
    // the file since then does not alter them.
    rightCount = int32_t(std::count_if(answers.cbegin(), answers.cend(),
                                       [](const AnswerMark &mark) { return mark.right; }));
    order = runOrder;
    m_lastFromCopy = false;
    m_endTotal = 0;
    m_endCount.clear();
    RunStep step;
    step.rr = int32_t(answers.size()) + 1;
    if (!reload().isEmpty()) {
        step.kind = RunStep::Kind::Unreadable;
        step.message = QStringLiteral("Не удаётся прочитать файл теста «%1».")
                           .arg(QDir::toNativeSeparators(b1));
        return step;
    }
    // A usable end count means the last question was already answered: no question is shown, and
    // the result keeps that count whatever the file says now.
    if (const std::optional<int32_t> ended = countValue(endCount)) {
        step.kind = RunStep::Kind::Finished;
        m_endTotal = *ended;
        m_endCount = endCount;
        questionNo = answers.isEmpty() ? 0 : answers.constLast().question;
        return step;
    }
    // Has to come before questionTotal(), since it refreshes questionCount from the file just
    // loaded. After 5 answers the count must be at least 6 for the run to go on.
    step.view = present(step.rr);
    const std::optional<int32_t> total = questionTotal();
    if (!total || *total < step.rr) {
        step.kind = RunStep::Kind::CountBroken;
        step.message = BrokenCountMessage(step.rr);
    }
    return step;
}

RunStep testr::Next(int32_t rr, int selected)
{
    RunStep step;
    const std::optional<int32_t> total = questionTotal();
    if (!total) {
        // only a run that was never started gets here
        step.kind = RunStep::Kind::CountBroken;
        step.message = BrokenCountMessage(rr);
        return step;
    }
    // The shown slot becomes the file's variant here, as the correct value is kept in the file's
    // numbers. ShowQuestion() below replaces both testDoc and questionNo, so scoring after it
    // would test the answer against the next question.
    CheckAnswer(order.fileVariant(rr, selected));
    // Judged by the count loaded with the question on screen; the file is not read again first, so
    // questions added since then do not prolong the run.
    if (IsLast(rr)) {
        step.kind = RunStep::Kind::Finished;
        m_endTotal = *total;
        m_endCount = questionCount;
        return step;
    }

    step.rr = rr + 1;
    step.view = ShowQuestion(step.rr);
    step.fromLastCopy = m_lastFromCopy;
    // Read anew because ShowQuestion() may have changed the count. With question 5 just answered,
    // a count of 7 goes on to question 6, 5 finishes the run and 4 breaks it off.
    const std::optional<int32_t> now = questionTotal();
    if (now && *now >= step.rr) {
        return step;
    }
    if (now && *now == rr) {
        // the file now ends with the question just answered: the run is complete
        step.kind = RunStep::Kind::Finished;
        // The number serves the scoring and the text the display, so the two are set together.
        m_endTotal = *now;
        m_endCount = questionCount;
        return step;
    }
    // a count gone bad, or fewer questions than were answered: no score can be right
    step.kind = RunStep::Kind::CountBroken;
    step.message = BrokenCountMessage(step.rr);
    return step;
}

QString testr::FirstCaption() const
{
    return QStringLiteral("Тест: вопрос №1 из ") + questionCount;
}

void testr::CheckAnswer(int selected)
{
    const int correct =
        correctVariant(testDoc.Value(testfile::kPravVariants, testfile::correctKey(questionNo)));
    // An unusable correct value comes back as 0, the same as no selection; the range check keeps
    // an unanswered question from earning a point then.
    const bool right = selected >= 1 && selected <= 4 && selected == correct;
    if (right) {
        ++rightCount;
    }
    // Call this once per question: a resumed run takes its position from the number of marks, so
    // an extra mark would skip a question.
    answers.append({questionNo, selected, right});
}

bool testr::IsLast(int32_t rr) const
{
    const auto total = questionTotal();
    // False when the count is unusable, so the caller has to test the total itself, as Next()
    // does.
    return total && rr >= *total;
}

ResultView testr::BuildResult(const QString &username, const QString &hl)
{
    (void)reload(); // a file gone since the last answer leaves the copy read last
    questionCount = testDoc.Value(testfile::kMain, testfile::kKolvo);
    testTitle = testDoc.Value(testfile::kMain, testfile::kTitle);
    testAuthor = testDoc.Value(testfile::kMain, testfile::kAuthor);
    testTopic = testDoc.Value(testfile::kMain, QStringLiteral("tema"));

    // the file changed after the last answer: the run is scored, shown and
    // stored with the count it ended on
    if (m_endTotal > 0 && countValue(questionCount) != m_endTotal) {
        questionCount = m_endCount;
    }
    const int32_t total = questionTotal().value_or(0);

    ResultView r;
    // A missing total goes in as 0, and when no score comes back 0 is shown.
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
    if (!QFileInfo(path).isFile()) {
        return QStringLiteral("Файл теста не найден!");
    }
    // A trial start on an object of its own leaves the current run alone and applies the same
    // rules as a real start. Shuffling is off by default, so no random numbers are drawn.
    testr probe(path);
    const RunStep step = probe.Start();
    return step.kind == RunStep::Kind::Question ? QString() : step.message;
}

QString testr::refusal(const QString &path, const QString &count)
{
    const QString name = QDir::toNativeSeparators(path);
    // Tested first, or the marker for an absent key would be quoted as if it were the count
    // written in the file.
    if (clsINI::isMissing(count)) {
        return QStringLiteral("Тест из файла «%1» нельзя начать: в нём не указано число вопросов.")
            .arg(name);
    }
    return QStringLiteral("Тест из файла «%1» нельзя начать: число вопросов «%2» должно быть "
                          "целым числом от 1 до %3.")
        .arg(name, count, QString::number(testfile::kMaxQuestions));
}

int32_t testr::firstMissingQuestion(int32_t total) const
{
    for (int32_t n = 1; n <= total; ++n) {
        // Whether the key exists decides, not its text: a question with an empty text, or with a
        // single variant and no text, still counts as held.
        bool held = testDoc.ValueExists(testfile::kQuestions, testfile::questionKey(n));
        for (int v = 1; v <= 4 && !held; ++v) {
            held = testDoc.ValueExists(testfile::kVariants, testfile::variantKey(v, n));
        }
        if (!held) {
            return n;
        }
    }
    return 0;
}

// The three cases are told apart by questionCount as last loaded. A usable count is taken to have
// shrunk, so call this only when the count is unusable or below shown.
QString testr::BrokenCountMessage(int32_t shown) const
{
    QString what;
    if (clsINI::isMissing(questionCount)) {
        what = QStringLiteral("в нём больше не указано число вопросов");
    } else if (countValue(questionCount)) {
        what = QStringLiteral("число вопросов в нём уменьшилось до «%1», а вы уже ответили на "
                              "вопрос № %2")
                   .arg(questionCount, QString::number(shown - 1));
    } else {
        what = QStringLiteral("число вопросов в нём теперь «%1», а должно быть целым числом от 1 "
                              "до %2")
                   .arg(questionCount, QString::number(testfile::kMaxQuestions));
    }
    return QStringLiteral("Файл теста «%1» изменился во время тестирования: %2. Тест прерван, "
                          "результат не сохранён.")
        .arg(QDir::toNativeSeparators(b1), what);
}

std::optional<int32_t> testr::countValue(const QString &kolvo)
{
    return testfile::countValue(kolvo);
}

int testr::correctVariant(const QString &value)
{
    if (clsINI::isMissing(value)) {
        return 0;
    }
    bool ok = false;
    // The C locale makes the result independent of the system's number format: "2.0" and " 2 "
    // both give 2, while "2.5" and "5" end as 0.
    const double number = QLocale::c().toDouble(value.trimmed(), &ok);
    if (!ok) {
        return 0;
    }
    for (int k = 1; k <= 4; ++k) {
        // Exact comparison is enough, since 1 to 4 have exact double values.
        if (number == double(k)) {
            return k;
        }
    }
    return 0;
}
