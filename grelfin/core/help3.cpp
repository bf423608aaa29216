#include "help3.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QStringDecoder>

namespace {

QColor colourForLetter(QChar letter, const QColor &current)
{
    switch (letter.unicode()) {
    case 'b':
        return QColor(0, 0, 255);
    case 'g':
        return QColor(0, 128, 0);
    case 'k':
        return QColor(0, 0, 0);
    case 'r':
        return QColor(255, 0, 0);
    default:
        return current;
    }
}

} // namespace

QString help3::decodeText(const QByteArray &bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1251("windows-1251");
    return cp1251.decode(data);
}

QString help3::LoadHelpTopic(const QString &startFolder)
{
    QFile file(QDir(startFolder).filePath(fileName()));
    const QString shownName = QDir::toNativeSeparators(file.fileName());
    if (!file.exists())
        return QStringLiteral("Файл подсказки \"%1\" не найден.").arg(shownName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Не удалось открыть файл подсказки \"%1\": %2")
            .arg(shownName, file.errorString());
    return LoadHelpTopic(&file);
}

QString help3::LoadHelpTopic(QIODevice *device)
{
    const QByteArray bytes = device->readAll();
    if (bytes.isEmpty() && !device->atEnd())
        return QStringLiteral("Не удалось прочитать файл подсказки: %1").arg(device->errorString());

    QStringList lines = decodeText(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the line end of the last line starts no new line

    HelpPage = 0;
    const QString key = QLatin1Char('#') + QString::number(HelpTopic);
    QStringList topic;
    qsizetype i = 0;
    auto lineAt = [&lines](qsizetype n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        return line.left(ReadLineLimit);
    };
    while (i < lines.size() && lineAt(i) != key)
        ++i;
    for (++i; i < lines.size() && topic.size() < MaxLines; ++i) {
        const QString line = lineAt(i);
        if (line.startsWith(QLatin1Char('#')))
            break;
        topic.append(line.left(MaxLineLength));
    }
    HelpLines = topic;
    HelpLineCount = static_cast<uint8_t>(topic.size());
    return QString();
}

bool help3::Back()
{
    if (HelpPage == 0)
        return false;
    HelpPage = static_cast<uint8_t>(HelpPage - 1);
    return true;
}

bool help3::Forward()
{
    // the last reachable page is HelpLineCount div 19 (empty when a multiple of 19)
    if (HelpLineCount / LinesPerPage - 1 >= int(HelpPage)) {
        HelpPage = static_cast<uint8_t>(HelpPage + 1);
        return true;
    }
    return false;
}

QList<help3::Run> help3::splitRuns(const QString &line, QColor &colour)
{
    QList<Run> runs;
    QString rest = line;
    qsizetype at;
    while ((at = rest.indexOf(QLatin1Char('@'))) >= 0) {
        if (at > 0)
            runs.append({rest.left(at), colour});
        if (at + 1 < rest.size())
            colour = colourForLetter(rest.at(at + 1), colour);
        rest = rest.mid(at + 2);
    }
    if (!rest.isEmpty())
        runs.append({rest, colour});
    return runs;
}

QStringList help3::pageLines() const
{
    QStringList lines;
    const int first = HelpPage * LinesPerPage;
    for (int i = first; i < first + LinesPerPage && i <= HelpLineCount - 1; ++i)
        lines.append(i < HelpLines.size() ? HelpLines.at(i) : QString());
    return lines;
}

void help3::PaintHelpPage(QPainter &painter, const QSize &outerSize)
{
    painter.save();
    painter.fillRect(QRect(0, 0, outerSize.width(), outerSize.height() - ButtonBand), Qt::white);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    const QFontMetrics metrics = painter.fontMetrics();
    const QStringList lines = pageLines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        int x = Margin;
        const int y = int(i) * LinePitch + Margin;
        for (const Run &run : splitRuns(lines.at(i), m_fontColour)) {
            painter.setPen(run.colour);
            painter.drawText(QPoint(x, y + metrics.ascent()), run.text);
            x += metrics.horizontalAdvance(run.text);
        }
    }
    painter.restore();
}
