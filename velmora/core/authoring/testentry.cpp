#include "testentry.h"

#include "documents/cp1251.h"

#include <QLocale>

namespace testentry {

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029);
}

// A control character that a one-line value cannot carry; tab is kept.
bool isControl(QChar c)
{
    return (c.unicode() < 0x20 && c != u'\t') || isLineBreak(c);
}

} // namespace

QString variantField(int v)
{
    return QStringLiteral("Вариант ответа %1").arg(v);
}

const QStringList &Subjects()
{
    static const QStringList subjects = {
        QStringLiteral("Математика"),  QStringLiteral("Химия"),
        QStringLiteral("Биология"),    QStringLiteral("Астрономия"),
        QStringLiteral("Физика"),      QStringLiteral("Алгебра"),
        QStringLiteral("Геометрия"),   QStringLiteral("Психология"),
        QStringLiteral("Информатика"), QStringLiteral("Программирование"),
        QStringLiteral("Социология"),  QStringLiteral("История"),
    };
    return subjects;
}

int32_t Count(const QString &countText)
{
    const int64_t n = testfile::leadingNumber(countText);
    return n > testfile::kMaxQuestions ? testfile::kMaxQuestions + 1 : int32_t(n);
}

QString CheckHeader(const Header &header)
{
    if (header.countText.isEmpty() || header.title.isEmpty() || header.author.isEmpty() ||
        header.topic.isEmpty()) {
        return kMsgMissing;
    }
    for (const QChar c : header.countText) {
        if (c < u'0' || c > u'9') {
            return kMsgNotWhole; // pasted text the digit filter did not see
        }
    }
    const int32_t count = Count(header.countText);
    if (count > testfile::kMaxQuestions) {
        return kMsgTooMany;
    }
    if (count < 1) {
        return kMsgNotWhole; // the question window could never finish
    }
    for (const auto &[field, text] :
         {std::pair{kFieldTitle, header.title}, std::pair{kFieldTopic, header.topic},
          std::pair{kFieldAuthor, header.author}}) {
        const QString message = CheckText(field, text);
        if (!message.isEmpty()) {
            return message;
        }
    }
    return QString();
}

QString CheckText(const QString &field, const QString &text)
{
    const auto refuse = [&](const QString &what) {
        return QStringLiteral("Поле «%1» содержит %2, который нельзя сохранить в файле теста. "
                              "Уберите или замените его.")
            .arg(field, what);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u';') {
            return refuse(QStringLiteral("символ «;»"));
        }
        if (isControl(c)) {
            return refuse(isLineBreak(c) ? QStringLiteral("перевод строки")
                                         : QStringLiteral("управляющий символ"));
        }
        QString one(c);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            one += text.at(i + 1);
        }
        if (!cp1251::canEncode(one) || c.isSurrogate()) {
            return refuse(QStringLiteral("символ «%1»").arg(one));
        }
    }
    // closing blanks are taken: reading a file drops them, as the format says
    return QString();
}

QString JoinLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text.at(i))) {
            if (i > start) {
                lines.append(text.mid(start, i - start));
            }
            start = i + 1;
        }
    }
    return lines.join(u' ');
}

QString PrepareQuestion(testfile::Question &question)
{
    question.text = JoinLines(question.text);
    QString message = CheckText(kFieldQuestion, question.text);
    for (int v = 1; v <= 4 && message.isEmpty(); ++v) {
        message = CheckText(variantField(v), question.variants[size_t(v - 1)]);
    }
    return message;
}

bool ReadsAsNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t')) {
        ++i;
    }
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        ++i;
    }
    return i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9';
}

bool NamesAVariant(const QString &text)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && (number == 1.0 || number == 2.0 || number == 3.0 || number == 4.0);
}

} // namespace testentry
