// The run state of one test: questions as shown, scoring, the end of the
// run, the result captions, and the refusal of tests that cannot end.
#include "documents/clsINI.h"
#include "taking/testr.h"

#include <QRandomGenerator>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "testsystem.h"

// Drives a test run without any window, by calling what a window would call. Start or Resume gives
// the first step, Next scores the answer to one question and gives the next step, and BuildResult
// turns the finished run into result captions. Static helpers judge the count line, the
// right-variant text, the file and the pupil's name by themselves. Several tests change the file
// between two calls, since a run goes back to its file while it is under way. Questions and
// variants are numbered from 1, and 0 stands for nothing selected or no valid number.
class tst_testr : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showQuestion_data();
    void showQuestion();
    void absentKeysShowTheMarker();
    void captionsOfARun();
    void checkAnswer_data();
    void checkAnswer();
    void correctVariant_data();
    void correctVariant();
    void endOfRun_data();
    void endOfRun();
    void buildResult();
    void buildResultWithAbsentKeys();
    void countValue_data();
    void countValue();
    void runEndsAtTheCountsValue_data();
    void runEndsAtTheCountsValue();
    void fileChangedDuringRun_data();
    void fileChangedDuringRun();
    void countChangedAfterTheLastAnswer();
    void checkTestFile_data();
    void checkTestFile();
    void unreadableFileIsRefused();
    void signIn_data();
    void signIn();
    void shuffledRunKeepsTheFilesNumbers();
    void resumedRunGoesOnWhereItStopped();
};

namespace {
// The folder is fixed when the tests are built, so they do not depend on the working directory.
// Names are taken as Latin-1.
QString data(const char *name)
{
    return QStringLiteral(VELMORA_TEST_DATA "/") + QLatin1String(name);
}

// Replaces the whole content, so a shorter version leaves no tail of the longer one. A failed
// check in here leaves this helper only: the test is marked as failed, but its caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives empty bytes if the file cannot be opened.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A test of the given count line holding questions 1 to held.
QByteArray withCount(const QByteArray &kolvoLine, int held = 1)
{
    // The argument is the whole line and not just the value, so an empty one makes a file with no
    // count at all. Only questions are written, no variants or right answers, which is enough for
    // checking the count.
    QByteArray bytes = "[Main]\r\nTitle=T\r\n" + kolvoLine + "\r\n\r\n[Questions]\r\n";
    for (int n = 1; n <= held; ++n) {
        bytes += "Question" + QByteArray::number(n) + "=q\r\n";
    }
    return bytes + "\r\n";
}
} // namespace

void tst_testr::showQuestion_data()
{
    QTest::addColumn<int>("rr");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("captions");
    // One digit per variant in order, 1 for shown and 0 for hidden.
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("caption");

    QTest::newRow("question 1, four variants")
        << 1 << QStringLiteral("Вопрос №1: Какая планета ближе всего к Солнцу?")
        << QStringList{QStringLiteral("Венера"), QStringLiteral("Меркурий"),
                       QStringLiteral("Земля"), QStringLiteral("Марс")}
        << QStringLiteral("1111") << QStringLiteral("Тест: вопрос № 1 из 3");
    // Variants 3 and 4 are empty in the file: their captions are empty and their buttons hidden,
    // hence 1100.
    QTest::newRow("question 2, two variants")
        << 2 << QStringLiteral("Вопрос №2: Есть ли у Луны своя атмосфера?")
        << QStringList{QStringLiteral("Почти нет"), QStringLiteral("Да, плотная"), QString(),
                       QString()}
        << QStringLiteral("1100") << QStringLiteral("Тест: вопрос № 2 из 3");
    QTest::newRow("question 3, four again")
        << 3 << QStringLiteral("Вопрос №3: Какая планета самая большая?")
        << QStringList{QStringLiteral("Сатурн"), QStringLiteral("Нептун"), QStringLiteral("Юпитер"),
                       QStringLiteral("Уран")}
        << QStringLiteral("1111") << QStringLiteral("Тест: вопрос № 3 из 3");
}

// Each row makes a new run and asks for its question directly. Question 3 must come out right
// without 1 and 2 having been shown before it.
void tst_testr::showQuestion()
{
    QFETCH(int, rr);
    QFETCH(QString, question);
    QFETCH(QStringList, captions);
    QFETCH(QString, visible);
    QFETCH(QString, caption);

    testr run(data("taking_three.vlm"));
    const QuestionView view = run.ShowQuestion(rr);
    QCOMPARE(view.question, question);
    QString shown;
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(view.captions[k], captions[k]);
        shown += view.visible[k] ? u'1' : u'0';
    }
    QCOMPARE(shown, visible);
    QCOMPARE(view.caption, caption);
    // Showing a question also makes it the current one, which CheckAnswer relies on.
    QCOMPARE(run.questionNo, rr);
    QCOMPARE(run.questionCount, QStringLiteral("3"));
    QCOMPARE(run.testTitle, QStringLiteral("Планеты"));
}

// Empty and absent are different things. An empty variant hides its button, while a key that is
// not in the file leaves the button visible with the marker as its caption.
void tst_testr::absentKeysShowTheMarker()
{
    testr run(data("taking_gaps.vlm"));
    QuestionView view = run.ShowQuestion(1);
    // Variant3(1) is absent, not empty: its button stays and shows the marker
    QVERIFY(view.visible[2]);
    QCOMPARE(view.captions[2], clsINI::Missing());
    view = run.ShowQuestion(2);
    QCOMPARE(view.question, QStringLiteral("Вопрос №2: ") + clsINI::Missing());
    // past the end of the file every text is absent
    view = run.ShowQuestion(9);
    QCOMPARE(view.question, QStringLiteral("Вопрос №9: ") + clsINI::Missing());
    for (int k = 0; k < 4; ++k) {
        QVERIFY(view.visible[k]);
        QCOMPARE(view.captions[k], clsINI::Missing());
    }
}

// The two captions differ by a blank: FirstCaption writes №1, ShowQuestion writes № 2. Both show
// the count as the file has it, 012, and not as the number 12.
void tst_testr::captionsOfARun()
{
    testr run(data("taking_twelve.vlm"));
    run.ShowQuestion(1);
    QCOMPARE(run.FirstCaption(), QStringLiteral("Тест: вопрос №1 из 012"));
    QCOMPARE(run.ShowQuestion(2).caption, QStringLiteral("Тест: вопрос № 2 из 012"));
    QCOMPARE(run.ShowQuestion(12).caption, QStringLiteral("Тест: вопрос № 12 из 012"));
}

void tst_testr::checkAnswer_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("selections"); // one per question, 0 for none
    QTest::addColumn<int>("right");

    QTest::newRow("all correct") << QStringLiteral("taking_three.vlm") << QList<int>{2, 1, 3} << 3;
    // The right variants of this file are 2, 1 and 3, so choosing 1 throughout earns the second
    // question only.
    QTest::newRow("untouched: variant 1 throughout")
        << QStringLiteral("taking_three.vlm") << QList<int>{1, 1, 1} << 1;
    // Variant 4 of question 2 is empty and therefore hidden. Selecting it must simply be wrong;
    // only the third choice counts.
    QTest::newRow("var4 hidden but selected on question 2")
        << QStringLiteral("taking_three.vlm") << QList<int>{4, 4, 3} << 1;
    QTest::newRow("nothing selected")
        << QStringLiteral("taking_three.vlm") << QList<int>{0, 0, 0} << 0;
    // The round brackets make a list of twelve ones. Curly brackets would make a list of the two
    // numbers 12 and 1.
    QTest::newRow("twelve, all variant 1")
        << QStringLiteral("taking_twelve.vlm") << QList<int>(12, 1) << 12;
    // "04" counts as 4; absent, "5" and "x" earn nothing whatever is chosen
    QTest::newRow("gaps, best choices")
        << QStringLiteral("taking_gaps.vlm") << QList<int>{4, 1, 1, 1} << 1;
    QTest::newRow("gaps, other choices")
        << QStringLiteral("taking_gaps.vlm") << QList<int>{1, 2, 3, 4} << 0;
}

void tst_testr::checkAnswer()
{
    QFETCH(QString, file);
    QFETCH(QList<int>, selections);
    QFETCH(int, right);

    testr run(QStringLiteral(VELMORA_TEST_DATA "/") + file);
    for (int i = 0; i < selections.size(); ++i) {
        // CheckAnswer is given only the selection and scores it against the question shown last,
        // so each question has to be shown first.
        run.ShowQuestion(i + 1);
        run.CheckAnswer(selections[i]);
    }
    QCOMPARE(run.rightCount, right);
}

// A result of 0 means that no variant is right, and then no choice earns a point. The whole text
// must be a number from 1 to 4: 2.0 gives 2, but 2x gives 0, where testfile::leadingNumber would
// still read a 2.
void tst_testr::correctVariant_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("variant");
    QTest::newRow("1") << QStringLiteral("1") << 1;
    QTest::newRow("4") << QStringLiteral("4") << 4;
    QTest::newRow("leading zero") << QStringLiteral("02") << 2;
    QTest::newRow("trailing blank left by a comment") << QStringLiteral("3 ") << 3;
    QTest::newRow("written as a decimal") << QStringLiteral("2.0") << 2;
    QTest::newRow("0") << QStringLiteral("0") << 0;
    QTest::newRow("5") << QStringLiteral("5") << 0;
    QTest::newRow("fraction") << QStringLiteral("2.5") << 0;
    QTest::newRow("letters") << QStringLiteral("x") << 0;
    QTest::newRow("digit and letters") << QStringLiteral("2x") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("absent") << clsINI::Missing() << 0;
}

void tst_testr::correctVariant()
{
    QFETCH(QString, value);
    QFETCH(int, variant);
    QCOMPARE(testr::correctVariant(value), variant);
}

// The second file writes its count as 012. The run must end by the value 12, not by comparing the
// text of the question number with the text of the count.
void tst_testr::endOfRun_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("last");
    QTest::newRow("3") << QStringLiteral("taking_three.vlm") << 3;
    QTest::newRow("012 ends after 12") << QStringLiteral("taking_twelve.vlm") << 12;
}

void tst_testr::endOfRun()
{
    QFETCH(QString, file);
    QFETCH(int, last);
    testr run(QStringLiteral(VELMORA_TEST_DATA "/") + file);
    run.ShowQuestion(1);
    // No earlier question may count as the last one, or the run would be cut short.
    for (int rr = 1; rr < last; ++rr) {
        QVERIFY(!run.IsLast(rr));
    }
    QVERIFY(run.IsLast(last));
    // The total is an optional value, present here because the count of both files is valid.
    QCOMPARE(*run.questionTotal(), last);
}

void tst_testr::buildResult()
{
    testr run(data("taking_three.vlm"));
    run.ShowQuestion(1);
    // Set directly, without answering anything, so the captions are tested apart from the scoring.
    run.rightCount = 2;
    const ResultView r =
        run.BuildResult(QStringLiteral(" Анна  Петрова "), QStringLiteral("01:05:42"));
    // The name is put into the caption as typed, with its outer and doubled blanks.
    QCOMPARE(r.Namer, QStringLiteral("Имя и фамилия:  Анна  Петрова "));
    QCOMPARE(r.tema, QStringLiteral("Тест под названием Планеты, на тему Астрономия"));
    QCOMPARE(r.Author, QStringLiteral("Автор теста: Иванова М. П."));
    QCOMPARE(r.Kolvo, QStringLiteral("Количество вопросов: 3"));
    QCOMPARE(r.Prav, QStringLiteral("Правильных ответов: 2"));
    QCOMPARE(r.Time, QStringLiteral("Время: 01:05:42"));
    // 2 of 3 is 66.67 percent, and the fraction is cut off, not rounded.
    QCOMPARE(r.resultat, QStringLiteral("Работа выполнена на 66%"));
    QCOMPARE(r.comment, QStringLiteral("Большую часть темы вы усвоили"));
    QCOMPARE(r.band, 5);
    // The run keeps the time for itself besides putting it into the view.
    QCOMPARE(run.usedTime, QStringLiteral("01:05:42"));
    QCOMPARE(run.testTopic, QStringLiteral("Астрономия"));
    QCOMPARE(run.testAuthor, QStringLiteral("Иванова М. П."));
    QCOMPARE(r.questionCount, QStringLiteral("3"));
    QCOMPARE(r.rightCount, 2);

    testr twelve(data("taking_twelve.vlm"));
    twelve.ShowQuestion(1);
    twelve.rightCount = 12;
    const ResultView all = twelve.BuildResult(QStringLiteral("a b"), QString());
    // The caption repeats the count as typed, while the percentage uses its value: 12 of 12 is
    // 100.
    QCOMPARE(all.Kolvo, QStringLiteral("Количество вопросов: 012"));
    QCOMPARE(all.resultat, QStringLiteral("Работа выполнена на 100%"));
    QCOMPARE(all.band, 8);
}

// A file without author and topic still gives a complete result, with the marker in place of each
// absent text. Nothing was answered, so the band is 1.
void tst_testr::buildResultWithAbsentKeys()
{
    testr run(data("taking_gaps.vlm"));
    run.ShowQuestion(1);
    const ResultView r = run.BuildResult(QStringLiteral("a b"), QStringLiteral("00:00:01"));
    QCOMPARE(r.Author, QStringLiteral("Автор теста: ") + clsINI::Missing());
    QCOMPARE(r.tema, QStringLiteral("Тест под названием Пропуски, на тему ") + clsINI::Missing());
    QCOMPARE(r.testTopic, clsINI::Missing());
    QCOMPARE(r.band, 1);
}

// A count is valid if the whole text is one number, with blanks around it allowed, and its value
// is whole and lies between 1 and 90000. How it is written does not matter: 1e1 is 10.
void tst_testr::countValue_data()
{
    QTest::addColumn<QString>("kolvo");
    QTest::addColumn<int>("value"); // 0: the run is refused
    QTest::newRow("3") << QStringLiteral("3") << 3;
    QTest::newRow("leading zeros") << QStringLiteral("012") << 12;
    QTest::newRow("written as a decimal") << QStringLiteral("3.0") << 3;
    QTest::newRow("exponent") << QStringLiteral("1e1") << 10;
    QTest::newRow("sign and blanks") << QStringLiteral(" +3 ") << 3;
    QTest::newRow("90000") << QStringLiteral("9e4") << 90000;
    QTest::newRow("absent") << clsINI::Missing() << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("0") << QStringLiteral("0") << 0;
    QTest::newRow("negative") << QStringLiteral("-3") << 0;
    QTest::newRow("fraction") << QStringLiteral("2.5") << 0;
    QTest::newRow("over 90000") << QStringLiteral("90001") << 0;
    // Beyond the range of a double, so it must be refused and not turned into some huge count.
    QTest::newRow("too big for a double") << QStringLiteral("1e999") << 0;
    // This row and the next are words that number parsers commonly accept. Neither can be a count
    // of questions.
    QTest::newRow("infinity") << QStringLiteral("inf") << 0;
    QTest::newRow("not a number") << QStringLiteral("nan") << 0;
    QTest::newRow("digit grouping") << QStringLiteral("1,000") << 0;
    QTest::newRow("digits and letters") << QStringLiteral("3x") << 0;
    QTest::newRow("letters") << QStringLiteral("abc") << 0;
}

void tst_testr::countValue()
{
    QFETCH(QString, kolvo);
    QFETCH(int, value);
    // No value is turned into 0, which loses nothing because 0 is not a valid count either.
    QCOMPARE(testr::countValue(kolvo).value_or(0), value);
}

void tst_testr::runEndsAtTheCountsValue_data()
{
    QTest::addColumn<QByteArray>("kolvo");
    QTest::newRow("3") << QByteArray("3");
    QTest::newRow("3.0") << QByteArray("3.0");
    // Begins with the digit 0, so reading just the leading digits would give 0 and not 3.
    QTest::newRow("0.3e1") << QByteArray("0.3e1");
}

void tst_testr::runEndsAtTheCountsValue()
{
    QFETCH(QByteArray, kolvo);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.vlm"));
    // Relies on the data file containing Kolvo=3 exactly. Only the spelling of the count changes,
    // so the questions and right answers stay the same in each row.
    writeFile(path, readFile(data("taking_three.vlm")).replace("Kolvo=3", "Kolvo=" + kolvo));
    QCOMPARE(testr::CheckTestFile(path), QString());

    testr run(path);
    RunStep step = run.Start();
    QCOMPARE(step.kind, RunStep::Kind::Question);
    QCOMPARE(run.FirstCaption(),
             QStringLiteral("Тест: вопрос №1 из ") + QString::fromLatin1(kolvo));
    const QList<int> right = {2, 1, 3};
    for (int rr = 1; rr <= 3; ++rr) {
        // Next scores the selection for question rr and then decides what follows. After questions
        // 1 and 2 it gives another question, after the third it ends the run.
        step = run.Next(rr, right[rr - 1]);
        QCOMPARE(step.kind, rr < 3 ? RunStep::Kind::Question : RunStep::Kind::Finished);
    }
    const ResultView r = run.BuildResult(QStringLiteral("a b"), QString());
    QCOMPARE(r.resultat, QStringLiteral("Работа выполнена на 100%"));
    QCOMPARE(r.Kolvo, QStringLiteral("Количество вопросов: ") + QString::fromLatin1(kolvo));
}

// The first column is either the new count line or a word for something else done to the file: no
// count, delete, folder or pipe. A readable file with an unusable count stops the run, whereas a
// file that can no longer be read does not.
void tst_testr::fileChangedDuringRun_data()
{
    QTest::addColumn<QString>("change");      // done while question 2 is on screen
    QTest::addColumn<RunStep::Kind>("after"); // what the Next on question 2 leads to
    QTest::addColumn<QString>("says");        // in the message, or the score at the end

    using Kind = RunStep::Kind;
    // the 200% run: three answers scored out of one
    QTest::newRow("count below the answered questions")
        << QStringLiteral("Kolvo=1") << Kind::CountBroken
        << QStringLiteral("уменьшилось до «1», а вы уже ответили на вопрос № 2");
    // Two questions are answered and both are right, so with the count now 2 the run ends at 2 of
    // 2, or 100%.
    QTest::newRow("count down to the question just answered")
        << QStringLiteral("Kolvo=2") << Kind::Finished << QStringLiteral("100%");
    QTest::newRow("count not a number")
        << QStringLiteral("Kolvo=abc") << Kind::CountBroken << QStringLiteral("теперь «abc»");
    QTest::newRow("count 0") << QStringLiteral("Kolvo=0") << Kind::CountBroken
                             << QStringLiteral("теперь «0»");
    QTest::newRow("count gone") << QStringLiteral("no count") << Kind::CountBroken
                                << QStringLiteral("больше не указано число вопросов");
    QTest::newRow("file deleted") << QStringLiteral("delete") << Kind::Question
                                  << QStringLiteral("100%");
    QTest::newRow("a folder in its place")
        << QStringLiteral("folder") << Kind::Question << QStringLiteral("100%");
    // opening a pipe would wait for a writer for ever
    QTest::newRow("a pipe in its place")
        << QStringLiteral("pipe") << Kind::Question << QStringLiteral("100%");
}

void tst_testr::fileChangedDuringRun()
{
    QFETCH(QString, change);
    QFETCH(RunStep::Kind, after);
    QFETCH(QString, says);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.vlm"));
    const QByteArray original = readFile(data("taking_three.vlm"));
    writeFile(path, original);
    testr run(path);
    QCOMPARE(run.Start().kind, RunStep::Kind::Question);
    // Variant 2 is right for question 1. The run now stands on question 2, the moment at which
    // each change is made.
    QCOMPARE(run.Next(1, 2).kind, RunStep::Kind::Question);

    if (change == QStringLiteral("delete")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QStringLiteral("folder")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("t.vlm")));
    } else if (change == QStringLiteral("pipe")) {
        // Named pipes do not exist on every system, so the row is skipped where they cannot be
        // made.
        if (!testsystem::hasFifos())
            QSKIP(testsystem::kNoFifos);
        QVERIFY(QFile::remove(path));
        QVERIFY(testsystem::makeFifo(path));
    } else {
        QByteArray bytes = original;
        // The line end is part of what is replaced, so the row without a count loses the whole
        // line and not only its text.
        bytes.replace("Kolvo=3\r\n", change == QStringLiteral("no count")
                                         ? QByteArray()
                                         : change.toLatin1() + "\r\n");
        writeFile(path, bytes);
    }

    // Variant 1 is right for question 2. The count of right answers is 2 in every row, so the
    // answer is scored even when the changed file then stops the run.
    RunStep step = run.Next(2, 1);
    QCOMPARE(step.kind, after);
    QCOMPARE(run.rightCount, 2);
    if (after == RunStep::Kind::CountBroken) {
        QVERIFY2(step.message.contains(says), qPrintable(step.message));
        // The pupil has to learn which file is at fault and that the result was not saved.
        QVERIFY2(step.message.contains(QStringLiteral("t.vlm")), qPrintable(step.message));
        QVERIFY2(step.message.contains(QStringLiteral("результат не сохранён")),
                 qPrintable(step.message));
        return;
    }
    if (after == RunStep::Kind::Question) {
        // nothing answered is lost: the run goes on from the copy read before
        QVERIFY(step.fromLastCopy);
        QCOMPARE(step.rr, 3);
        QCOMPARE(step.view.question, QStringLiteral("Вопрос №3: Какая планета самая большая?"));
        // The third answer is scored from the earlier copy too, which makes 3 of 3 for the rows
        // where the file is gone.
        QCOMPARE(run.Next(3, 3).kind, RunStep::Kind::Finished);
    }
    const ResultView r = run.BuildResult(QStringLiteral("a b"), QString());
    QVERIFY2(r.resultat.endsWith(says), qPrintable(r.resultat));
    QCOMPARE(r.testTitle, QStringLiteral("Планеты"));
    // All answers given were right, so both numbers agree: 2 where the count went down to 2,
    // otherwise 3.
    QCOMPARE(r.questionCount, QString::number(run.rightCount));
}

// Taking the count from the changed file would score three right answers out of one, which is
// 300%.
void tst_testr::countChangedAfterTheLastAnswer()
{
    // the result keeps to the count the run ended on, in the score and the record
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.vlm"));
    const QByteArray original = readFile(data("taking_three.vlm"));
    writeFile(path, original);
    testr run(path);
    run.Start();
    run.Next(1, 2);
    run.Next(2, 1);
    QCOMPARE(run.Next(3, 3).kind, RunStep::Kind::Finished);
    // replace works in place, hence the copy of the constant original.
    writeFile(path, QByteArray(original).replace("Kolvo=3", "Kolvo=1"));
    const ResultView r = run.BuildResult(QStringLiteral("a b"), QString());
    QCOMPARE(r.resultat, QStringLiteral("Работа выполнена на 100%"));
    QCOMPARE(r.Kolvo, QStringLiteral("Количество вопросов: 3"));
    QCOMPARE(r.questionCount, QStringLiteral("3"));
}

void tst_testr::checkTestFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("says");

    QTest::newRow("1") << withCount("Kolvo=1") << true << QString();
    QTest::newRow("012") << withCount("Kolvo=012", 12) << true << QString();
    // The upper limit, with all 90000 questions really in the file, because the check looks for
    // each of them.
    QTest::newRow("90000") << withCount("Kolvo=90000", 90000) << true << QString();
    QTest::newRow("absent") << withCount("") << false
                            << QStringLiteral("не указано число вопросов");
    // The message quotes the value as it stands in the file, so an empty one appears as empty
    // quotes.
    QTest::newRow("empty") << withCount("Kolvo=") << false << QStringLiteral("«»");
    QTest::newRow("0") << withCount("Kolvo=0") << false << QStringLiteral("«0»");
    QTest::newRow("negative") << withCount("Kolvo=-2") << false << QStringLiteral("«-2»");
    QTest::newRow("90001") << withCount("Kolvo=90001") << false << QStringLiteral("«90001»");
    QTest::newRow("fraction") << withCount("Kolvo=2.5") << false << QStringLiteral("«2.5»");
    QTest::newRow("1e1") << withCount("Kolvo=1e1", 10) << true << QString();
    // A count larger than the number of questions would lead the run to questions that are not
    // there. The message names the first missing one, number 3.
    QTest::newRow("count past the last question")
        << withCount("Kolvo=3", 2) << false
        << QStringLiteral(
               "число вопросов «3» больше, чем вопросов в файле (в нём нет вопроса № 3)");
    // The value 3 is taken from 3.0, and the first missing question is named: only 1 is held, so
    // it is number 2.
    QTest::newRow("count past the questions, 3.0")
        << withCount("Kolvo=3.0", 1) << false << QStringLiteral("нет вопроса № 2");
    // Question 3 is there, so looking only at the last question would miss the gap.
    QTest::newRow("a question missing in the middle")
        << QByteArray("[Main]\r\nKolvo=3\r\n[Questions]\r\nQuestion1=a\r\nQuestion3=c\r\n") << false
        << QStringLiteral("нет вопроса № 2");
    // Question 2 has no text of its own but does have a variant, and that is enough for it to
    // count as present.
    QTest::newRow("a question of variants alone")
        << QByteArray("[Main]\r\nKolvo=2\r\n[Questions]\r\nQuestion1=a\r\n"
                      "[Variants]\r\nVariant3(2)=x\r\n")
        << true << QString();
    QTest::newRow("letters") << withCount("Kolvo=abc") << false << QStringLiteral("«abc»");
    // Without the section the count is absent as well, and the message is the same.
    QTest::newRow("no Main section") << QByteArray("[Questions]\r\nQuestion1=q\r\n") << false
                                     << QStringLiteral("не указано число вопросов");
}

void tst_testr::checkTestFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, accepted);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("счёт.vlm"));
    writeFile(path, contents);
    const QString message = testr::CheckTestFile(path);
    // An empty message is the only sign of acceptance, so the two have to agree in both
    // directions.
    QCOMPARE(message.isEmpty(), accepted);
    if (!accepted) {
        QVERIFY2(message.contains(QStringLiteral("счёт.vlm")), qPrintable(message));
        QVERIFY2(message.contains(says), qPrintable(message));
    }
}

// Refusal is checked in both places: CheckTestFile gives a message, and a run started all the same
// gives the step Unreadable and not a question full of markers.
void tst_testr::unreadableFileIsRefused()
{
    if (!testsystem::hasPermissionBits())
        QSKIP(testsystem::kNoPermissionBits);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("закрыт.vlm"));
    writeFile(path, withCount("Kolvo=1"));
    // Takes away every permission, the owner's included.
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    // Some accounts, such as root, read files whatever their permission bits say. Opening the file
    // directly shows whether the refusal can be tested at all.
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly)) {
        QSKIP("this account reads files without read permission");
    }
    const QString message = testr::CheckTestFile(path);
    QVERIFY2(message.contains(QStringLiteral("Не удаётся прочитать файл теста")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("закрыт.vlm")), qPrintable(message));
    testr run(path);
    QCOMPARE(run.Start().kind, RunStep::Kind::Unreadable);
}

// The rule is one ordinary blank anywhere in the text. A tab or a no-break space does not count as
// one, while a blank at either end does, even with a single word or no word. Only a completely
// empty name gets the first message.
void tst_testr::signIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");
    const QString forgot = QStringLiteral("Вы забыли ввести своё имя и фамилию");
    const QString partial = QStringLiteral("Вы ввели не полные данные");
    QTest::newRow("empty") << QString() << forgot;
    QTest::newRow("one word") << QStringLiteral("Анна") << partial;
    QTest::newRow("tab between words") << QStringLiteral("Анна\tПетрова") << partial;
    QTest::newRow("no-break space") << QStringLiteral("Анна\u00A0Петрова") << partial;
    QTest::newRow("two words") << QStringLiteral("Анна Петрова") << QString();
    QTest::newRow("leading blank") << QStringLiteral(" Анна") << QString();
    QTest::newRow("trailing blank") << QStringLiteral("Анна ") << QString();
    QTest::newRow("one blank") << QStringLiteral(" ") << QString();
}

void tst_testr::signIn()
{
    QFETCH(QString, name);
    QFETCH(QString, problem);
    QCOMPARE(testr::SignInProblem(name), problem);
}

void tst_testr::shuffledRunKeepsTheFilesNumbers()
{
    // position 1 shows question 2 (variants "Почти нет", "Да, плотная" and two
    // empty ones), position 2 question 3, position 3 question 1
    testr run(data("taking_three.vlm"));
    RunOrder order;
    order.questions = {2, 3, 1};
    // One row per position in the run, not per question of the file; each slot holds the file's
    // variant number. The first row belongs to question 2: slots 1 and 3 get its empty variants 3
    // and 4, slot 2 gets variant 1 and slot 4 gets variant 2.
    order.variants = {{3, 1, 4, 2}, {3, 4, 1, 2}, {1, 2, 3, 4}};
    // With no answers given so far, the run starts at position 1 in the order handed over.
    RunStep step = run.Resume({}, order, QString());
    QCOMPARE(step.kind, RunStep::Kind::Question);
    QCOMPARE(step.rr, 1);
    QCOMPARE(step.view.caption, QStringLiteral("Тест: вопрос № 1 из 3"));
    QCOMPARE(step.view.question, QStringLiteral("Вопрос №1: Есть ли у Луны своя атмосфера?"));
    QCOMPARE(step.view.captions,
             (std::array<QString, 4>{QString(), QStringLiteral("Почти нет"), QString(),
                                     QStringLiteral("Да, плотная")}));
    // the empty variants stay hidden where they fell
    QCOMPARE(step.view.visible, (std::array<bool, 4>{false, true, false, true}));
    // The view and step.rr count positions, while questionNo holds the file's number: position 1
    // is question 2.
    QCOMPARE(run.questionNo, 2);

    step = run.Next(1, 2); // slot 2 is the file's variant 1: right
    QCOMPARE(step.view.caption, QStringLiteral("Тест: вопрос № 2 из 3"));
    QCOMPARE(step.view.question, QStringLiteral("Вопрос №2: Какая планета самая большая?"));
    QCOMPARE(step.view.captions[0], QStringLiteral("Юпитер"));
    step = run.Next(2, 1); // the file's variant 3: right
    QCOMPARE(step.view.captions[1], QStringLiteral("Меркурий"));
    step = run.Next(3, 4); // the file's variant 4: wrong
    QCOMPARE(step.kind, RunStep::Kind::Finished);

    QCOMPARE(run.rightCount, 2);
    QCOMPARE(run.answers.size(), 3);
    // The file's question, the file's variant, and 1 if right. Answers are recorded in the file's
    // numbers, so they can be read without knowing the order: slot 2 at position 1 becomes variant
    // 1 of question 2.
    const int expected[3][3] = {{2, 1, 1}, {3, 3, 1}, {1, 4, 0}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(run.answers[i].question, expected[i][0]);
        QCOMPARE(run.answers[i].variant, expected[i][1]);
        QCOMPARE(run.answers[i].right, bool(expected[i][2]));
    }
    QCOMPARE(run.BuildResult(QStringLiteral("А Б"), QStringLiteral("00:01:00")).score, 66);

    // both options off: the file's own order, whatever the generator
    QRandomGenerator random(7);
    testr plain(data("taking_three.vlm"));
    // A generator alone must not change the order; the options decide that.
    plain.random = &random;
    QVERIFY(plain.Start().kind == RunStep::Kind::Question);
    QVERIFY(plain.order.isFileOrder());
    testr shuffled(data("taking_three.vlm"));
    shuffled.random = &random;
    shuffled.shuffleQuestions = shuffled.shuffleVariants = true;
    QVERIFY(shuffled.Start().kind == RunStep::Kind::Question);
    // Only validity is checked, not that the order differs, since a shuffle may happen to give the
    // file's order again.
    QVERIFY(shuffled.order.isValid());
    QCOMPARE(shuffled.order.questions.size(), 3);
}

// Compares a run taken in one go with one cut off after the first answer and continued in a new
// object. Both get the same selections, 2, 3 and 3, of which the second is wrong, so both should
// end with 2 right.
void tst_testr::resumedRunGoesOnWhereItStopped()
{
    testr unbroken(data("taking_three.vlm"));
    (void)unbroken.Start();
    (void)unbroken.Next(1, 2);
    (void)unbroken.Next(2, 3);
    QCOMPARE(unbroken.Next(3, 3).kind, RunStep::Kind::Finished);

    testr cut(data("taking_three.vlm"));
    (void)cut.Start();
    (void)cut.Next(1, 2);
    testr resumed(data("taking_three.vlm"));
    // The answers and the order are all that passes from the old run to the new one. One answer is
    // given, so the run continues at position 2.
    const RunStep step = resumed.Resume(cut.answers, cut.order, QString());
    QCOMPARE(step.rr, 2);
    QCOMPARE(step.view.caption, QStringLiteral("Тест: вопрос № 2 из 3"));
    (void)resumed.Next(2, 3);
    QCOMPARE(resumed.Next(3, 3).kind, RunStep::Kind::Finished);
    // The same name and time go into both results, so a difference can come only from the runs.
    const ResultView a = unbroken.BuildResult(QStringLiteral("А Б"), QStringLiteral("00:30:00"));
    const ResultView b = resumed.BuildResult(QStringLiteral("А Б"), QStringLiteral("00:30:00"));
    QCOMPARE(b.rightCount, a.rightCount);
    QCOMPARE(b.resultat, a.resultat);
    QCOMPARE(b.questionCount, a.questionCount);
    QCOMPARE(b.answers.size(), 3);
    // The answer from before the cut must be in the record as well, at its old place.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(b.answers[i].question, a.answers[i].question);
        QCOMPARE(b.answers[i].variant, a.answers[i].variant);
        QCOMPARE(b.answers[i].right, a.answers[i].right);
    }

    // cut off at the result window: the result again, on the count it ended with
    testr atResult(data("taking_three.vlm"));
    // All three answers are handed over with the count the run ended on, so there is no question
    // left to show and the first step is already Finished.
    QCOMPARE(atResult.Resume(unbroken.answers, unbroken.order, QStringLiteral("3")).kind,
             RunStep::Kind::Finished);
    QCOMPARE(atResult.BuildResult(QStringLiteral("А Б"), QString()).resultat, a.resultat);
}

// The run state needs no window, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(tst_testr)
#include "tst_testr.moc"
