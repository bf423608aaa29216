// The run state of one test: questions as shown, scoring, the end of the
// run, the result captions, and the refusal of tests that cannot end.
#include "clsINI.h"
#include "testr.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each test builds its own testr over a test file, and calls ShowQuestion() before it asks the run
// for anything else: that call sets the current question and reads the count. correctVariant(),
// CheckTestFile() and SignInProblem() are static and need no run.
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
    void fileChangedDuringRun();
    void checkTestFile_data();
    void checkTestFile();
    void signIn_data();
    void signIn();
};

namespace {
// For names in plain Latin letters only, as the name is read as Latin-1.
QString data(const char *name)
{
    return QStringLiteral(VELMORA_TEST_DATA "/") + QLatin1String(name);
}

// Replaces whatever the file held. The file is closed on return, so the caller can have it read at
// once. A failed check leaves only this helper, though it marks the test as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Takes the whole line and not just the value, so a caller can leave the key out altogether with
// an empty line.
QByteArray withCount(const QByteArray &kolvoLine)
{
    return "[Main]\r\nTitle=T\r\n" + kolvoLine + "\r\n\r\n[Questions]\r\nQuestion1=q\r\n\r\n";
}
} // namespace

void tst_testr::showQuestion_data()
{
    QTest::addColumn<int>("rr");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("captions");
    // One digit for each of the four variant buttons, 1 for shown: "1100" means the last two are
    // hidden.
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("caption");

    QTest::newRow("question 1, four variants")
        << 1 << QStringLiteral("Вопрос №1: Какая планета ближе всего к Солнцу?")
        << QStringList{QStringLiteral("Венера"), QStringLiteral("Меркурий"),
                       QStringLiteral("Земля"), QStringLiteral("Марс")}
        << QStringLiteral("1111") << QStringLiteral("Тест: вопрос № 1 из 3");
    // Variants 3 and 4 are present but empty in the file, which hides their buttons. An absent one
    // is treated otherwise, see absentKeysShowTheMarker().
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

void tst_testr::showQuestion()
{
    QFETCH(int, rr);
    QFETCH(QString, question);
    QFETCH(QStringList, captions);
    QFETCH(QString, visible);
    QFETCH(QString, caption);

    // A new run for each row, so question 3 is asked for without 1 and 2 having been shown.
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
    // Showing a question also moves the run to it and fills in the count, still as text, and the
    // title.
    QCOMPARE(run.questionNo, rr);
    QCOMPARE(run.questionCount, QStringLiteral("3"));
    QCOMPARE(run.testTitle, QStringLiteral("Планеты"));
}

void tst_testr::absentKeysShowTheMarker()
{
    testr run(data("taking_gaps.vlm"));
    QuestionView view = run.ShowQuestion(1);
    // Variant3(1) is absent, not empty: its button stays and shows the marker
    QVERIFY(view.visible[2]);
    QCOMPARE(view.captions[2], clsINI::Missing());
    view = run.ShowQuestion(2);
    // The number is put before the text even when the text is missing.
    QCOMPARE(view.question, QStringLiteral("Вопрос №2: ") + clsINI::Missing());
    // past the end of the file every text is absent
    view = run.ShowQuestion(9);
    QCOMPARE(view.question, QStringLiteral("Вопрос №9: ") + clsINI::Missing());
    for (int k = 0; k < 4; ++k) {
        QVERIFY(view.visible[k]);
        QCOMPARE(view.captions[k], clsINI::Missing());
    }
}

void tst_testr::captionsOfARun()
{
    testr run(data("taking_twelve.vlm"));
    run.ShowQuestion(1);
    // The first caption has no blank after "№", while those from ShowQuestion() have one. The
    // count is shown as the file writes it, "012", not as 12.
    QCOMPARE(run.FirstCaption(), QStringLiteral("Тест: вопрос №1 из 012"));
    QCOMPARE(run.ShowQuestion(2).caption, QStringLiteral("Тест: вопрос № 2 из 012"));
    QCOMPARE(run.ShowQuestion(12).caption, QStringLiteral("Тест: вопрос № 12 из 012"));
}

void tst_testr::checkAnswer_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("selections"); // one per question, 0 for none
    QTest::addColumn<int>("right");

    // The right variants of this file are 2, 1 and 3. Choosing 1 throughout therefore earns one
    // point, for question 2, and 4, 4, 3 earns one for question 3.
    QTest::newRow("all correct") << QStringLiteral("taking_three.vlm") << QList<int>{2, 1, 3} << 3;
    QTest::newRow("untouched: variant 1 throughout")
        << QStringLiteral("taking_three.vlm") << QList<int>{1, 1, 1} << 1;
    QTest::newRow("var4 hidden but selected on question 2")
        << QStringLiteral("taking_three.vlm") << QList<int>{4, 4, 3} << 1;
    QTest::newRow("nothing selected")
        << QStringLiteral("taking_three.vlm") << QList<int>{0, 0, 0} << 0;
    // Round brackets make a list of twelve ones; braces would make a list of the two numbers 12
    // and 1.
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
        // CheckAnswer() takes no question number and scores the question last shown, so the two
        // calls go in pairs. Questions count from 1, the list from 0.
        run.ShowQuestion(i + 1);
        run.CheckAnswer(selections[i]);
    }
    QCOMPARE(run.rightCount, right);
}

void tst_testr::correctVariant_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("variant");
    // The value has to be a whole number from 1 to 4, however it is written: "02" and "2.0" both
    // give 2. Anything else gives 0, the number of no variant, and "2x" is not cut down to 2.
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
    // The marker for an absent key goes through the same conversion and must come out as 0, like
    // an empty value.
    QTest::newRow("absent") << clsINI::Missing() << 0;
}

void tst_testr::correctVariant()
{
    QFETCH(QString, value);
    QFETCH(int, variant);
    QCOMPARE(testr::correctVariant(value), variant);
}

void tst_testr::endOfRun_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("last");
    QTest::newRow("3") << QStringLiteral("taking_three.vlm") << 3;
    // A leading zero must not switch the reading to octal, where 012 would be 10 and the run would
    // end two questions early.
    QTest::newRow("012 ends after 12") << QStringLiteral("taking_twelve.vlm") << 12;
}

void tst_testr::endOfRun()
{
    QFETCH(QString, file);
    QFETCH(int, last);
    testr run(QStringLiteral(VELMORA_TEST_DATA "/") + file);
    // Reads the count that IsLast() compares with.
    run.ShowQuestion(1);
    // Each number before the last must be refused, so a run that ended early would be caught as
    // well as one that ran on.
    for (int rr = 1; rr < last; ++rr) {
        QVERIFY(!run.IsLast(rr));
    }
    QVERIFY(run.IsLast(last));
    // questionTotal() holds no value when the count is bad, so it is read only after IsLast() has
    // shown the count to be good.
    QCOMPARE(*run.questionTotal(), last);
}

void tst_testr::buildResult()
{
    testr run(data("taking_three.vlm"));
    run.ShowQuestion(1);
    // Set directly to leave CheckAnswer() out of it. 2 of 3 is 66.6%, and the expected 66 shows
    // that the fraction is cut off, not rounded.
    run.rightCount = 2;
    const ResultView r =
        run.BuildResult(QStringLiteral(" Анна  Петрова "), QStringLiteral("01:05:42"));
    // The name is shown as typed, with its outer and double blanks.
    QCOMPARE(r.Namer, QStringLiteral("Имя и фамилия:  Анна  Петрова "));
    QCOMPARE(r.tema, QStringLiteral("Тест под названием Планеты, на тему Астрономия"));
    QCOMPARE(r.Author, QStringLiteral("Автор теста: Иванова М. П."));
    QCOMPARE(r.Kolvo, QStringLiteral("Количество вопросов: 3"));
    QCOMPARE(r.Prav, QStringLiteral("Правильных ответов: 2"));
    QCOMPARE(r.Time, QStringLiteral("Время: 01:05:42"));
    QCOMPARE(r.resultat, QStringLiteral("Работа выполнена на 66%"));
    QCOMPARE(r.comment, QStringLiteral("Большую часть темы вы усвоили"));
    // The band goes with the comment above: 66% falls in 5, 100% in 8, and a run with nothing
    // right in 1.
    QCOMPARE(r.band, 5);
    QCOMPARE(run.usedTime, QStringLiteral("01:05:42"));
    QCOMPARE(run.testTopic, QStringLiteral("Астрономия"));
    QCOMPARE(run.testAuthor, QStringLiteral("Иванова М. П."));
    // The view carries the bare values beside the captions, the count as text and the right
    // answers as a number.
    QCOMPARE(r.questionCount, QStringLiteral("3"));
    QCOMPARE(r.rightCount, 2);

    // The score uses the number 12, so 12 right is 100%, while the caption keeps the text "012".
    testr twelve(data("taking_twelve.vlm"));
    twelve.ShowQuestion(1);
    twelve.rightCount = 12;
    const ResultView all = twelve.BuildResult(QStringLiteral("a b"), QString());
    QCOMPARE(all.Kolvo, QStringLiteral("Количество вопросов: 012"));
    QCOMPARE(all.resultat, QStringLiteral("Работа выполнена на 100%"));
    QCOMPARE(all.band, 8);
}

void tst_testr::buildResultWithAbsentKeys()
{
    testr run(data("taking_gaps.vlm"));
    run.ShowQuestion(1);
    // No answer was checked, so the score is 0. The absent author and topic do not stop the
    // result: the marker stands in their place.
    const ResultView r = run.BuildResult(QStringLiteral("a b"), QStringLiteral("00:00:01"));
    QCOMPARE(r.Author, QStringLiteral("Автор теста: ") + clsINI::Missing());
    QCOMPARE(r.tema, QStringLiteral("Тест под названием Пропуски, на тему ") + clsINI::Missing());
    QCOMPARE(r.testTopic, clsINI::Missing());
    QCOMPARE(r.band, 1);
}

void tst_testr::fileChangedDuringRun()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.vlm"));
    // Works on a copy, since the file is rewritten below and other tests read the original.
    QVERIFY(QFile::copy(data("taking_three.vlm"), path));
    testr run(path);
    run.ShowQuestion(1);
    // Variant 2 is right for question 1, so the run goes into the change with one point.
    run.CheckAnswer(2);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // The run is shortened to two questions, and the right variant of question 2 goes from 1 to 2.
    bytes.replace("Kolvo=3", "Kolvo=2");
    bytes.replace("Variant(2)=1", "Variant(2)=2");
    writeFile(path, bytes);

    // The file is read again for each question. Variant 2 now earns the second point; by the old
    // contents it would have been wrong and left the score at 1.
    run.ShowQuestion(2);
    QCOMPARE(run.questionCount, QStringLiteral("2"));
    QVERIFY(run.IsLast(2));
    run.CheckAnswer(2);
    QCOMPARE(run.rightCount, 2);

    // the count now gone bad: the run knows, and the score keeps the last good count
    writeFile(path, withCount("Kolvo=abc"));
    run.ShowQuestion(3);
    QVERIFY(!run.questionTotal());
    // With a count that is no number, no question is taken for the last one.
    QVERIFY(!run.IsLast(3));
    const ResultView r = run.BuildResult(QStringLiteral("a b"), QString());
    // Two right out of the last good count, 2, is 100%. The count at the start, 3, would have
    // given 66%. The caption below still shows the text now in the file.
    QCOMPARE(r.resultat, QStringLiteral("Работа выполнена на 100%"));
    QCOMPARE(r.Kolvo, QStringLiteral("Количество вопросов: abc"));
}

void tst_testr::checkTestFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("says");

    // Counts from 1 to 90000 are accepted, hence the rows on both sides of each limit: 0 and 1,
    // 90000 and 90001.
    QTest::newRow("1") << withCount("Kolvo=1") << true << QString();
    QTest::newRow("012") << withCount("Kolvo=012") << true << QString();
    QTest::newRow("90000") << withCount("Kolvo=90000") << true << QString();
    QTest::newRow("absent") << withCount("") << false
                            << QStringLiteral("не указано число вопросов");
    // A key without a value is not an absent key: its message quotes the empty value, while the
    // absent one says that no count is given.
    QTest::newRow("empty") << withCount("Kolvo=") << false << QStringLiteral("«»");
    QTest::newRow("0") << withCount("Kolvo=0") << false << QStringLiteral("«0»");
    QTest::newRow("negative") << withCount("Kolvo=-2") << false << QStringLiteral("«-2»");
    QTest::newRow("90001") << withCount("Kolvo=90001") << false << QStringLiteral("«90001»");
    QTest::newRow("fraction") << withCount("Kolvo=2.5") << false << QStringLiteral("«2.5»");
    QTest::newRow("letters") << withCount("Kolvo=abc") << false << QStringLiteral("«abc»");
    QTest::newRow("no Main section") << QByteArray("[Questions]\r\nQuestion1=q\r\n") << false
                                     << QStringLiteral("не указано число вопросов");
}

void tst_testr::checkTestFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, accepted);
    QFETCH(QString, says);
    QTemporaryDir dir;
    // A name outside Latin letters, so both opening the file and naming it in the message are
    // tried with one.
    const QString path = dir.filePath(QStringLiteral("счёт.vlm"));
    writeFile(path, contents);
    const QString message = testr::CheckTestFile(path);
    // An empty message means the file is accepted; a refusal must name the file and say what is
    // wrong with its count.
    QCOMPARE(message.isEmpty(), accepted);
    if (!accepted) {
        QVERIFY2(message.contains(QStringLiteral("счёт.vlm")), qPrintable(message));
        QVERIFY2(message.contains(says), qPrintable(message));
    }
}

void tst_testr::signIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");
    // An empty name gets the first message, and a name without an ordinary blank gets the second.
    const QString forgot = QStringLiteral("Вы забыли ввести своё имя и фамилию");
    const QString partial = QStringLiteral("Вы ввели не полные данные");
    QTest::newRow("empty") << QString() << forgot;
    QTest::newRow("one word") << QStringLiteral("Анна") << partial;
    // Only the ordinary blank counts as a separator: a tab or a no-break space leaves the name
    // incomplete.
    QTest::newRow("tab between words") << QStringLiteral("Анна\tПетрова") << partial;
    QTest::newRow("no-break space") << QStringLiteral("Анна\u00A0Петрова") << partial;
    QTest::newRow("two words") << QStringLiteral("Анна Петрова") << QString();
    // The blank may stand anywhere, even first, last or alone; the words themselves are not
    // counted.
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

// The run hands out plain values and opens no window, so the tests need only the core application
// and no display.
QTEST_GUILESS_MAIN(tst_testr)
#include "tst_testr.moc"
