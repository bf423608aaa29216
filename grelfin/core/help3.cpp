/*
 * Loads one topic of the help file into memory, then pages through it and paints it. Loading looks
 * for the line made of "#" and HelpTopic, so that field has to be set first; it gathers raw bytes
 * up to the next "#" line and decodes them together. The public fields are replaced only after
 * reading has succeeded. Back and Forward move HelpPage, from which pageLines takes its slice of
 * HelpLines. Painting splits those lines into runs and passes m_fontColour through them, which is
 * how a colour carries over.
 */
#include "help3.h"

#include "cp1251chart.h"
#include "fileopen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QStringDecoder>

namespace {

// Letters are case-sensitive: "B" is unknown and leaves the colour as it was, though splitRuns
// removes the code from the text all the same.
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

// A byte order mark settles the encoding at once. Otherwise strict UTF-8 is tried first, and one
// decoding error sends the whole text to the single-byte table.
QString help3::decodeText(const QByteArray &bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(data.mid(3));
    }
    // Stateless makes an incomplete sequence at the end count as an error. A text ending in the
    // lone byte 0xCF therefore goes to the single-byte table instead of passing as unfinished
    // UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError()) {
        return text;
    }
    QString decoded(data.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i) {
        decoded[i] = QChar(cp1251chart::unit(uchar(data[i])));
    }
    return decoded;
}

QString help3::LoadHelpTopic(const QString &startFolder)
{
    const QString path = QDir(startFolder).filePath(fileName());
    const QString shownName = QDir::toNativeSeparators(path);
    if (!QFileInfo::exists(path)) {
        return QStringLiteral("Файл подсказки «%1» не найден.").arg(shownName);
    }
    QFile file;
    const QString reason = grelfin::openRegularFile(file, path);
    if (!reason.isEmpty()) {
        return QStringLiteral("Не удалось открыть файл подсказки «%1»: %2").arg(shownName, reason);
    }
    return LoadHelpTopic(&file);
}

namespace {
// Bytes kept of one line: room for ReadLineLimit characters in UTF-8.
constexpr qint64 LineBytes = 4 * qint64(help3::ReadLineLimit);

// One line without its line end; the rest of a longer line is read and
// dropped. False at the end of the device or on a read error.
bool nextLine(QIODevice *device, QByteArray &line, bool &failed)
{
    line = device->readLine(LineBytes + 1);
    // A blank line still arrives with its "\n", so an empty result means the end or an error, and
    // atEnd tells which.
    if (line.isEmpty()) {
        failed = !device->atEnd();
        return false;
    }
    bool ended = line.endsWith('\n');
    if (!ended) {
        // a cut multi-byte character at the end is no character
        int tail = 0;
        while (tail < 3 && !line.isEmpty() && uchar(line.back()) >= 0x80) {
            line.chop(1);
            ++tail;
        }
        // The surplus is read up to its line end so that the next call starts at a real line;
        // otherwise a "#" inside a long line could pass for a topic heading.
        while (!ended) {
            const QByteArray rest = device->readLine(LineBytes + 1);
            if (rest.isEmpty()) {
                break;
            }
            ended = rest.endsWith('\n');
        }
    }
    // This lets "#12\r\n" compare equal to the key "#12".
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    return true;
}
} // namespace

// A topic that is not in the file is no error: the old lines are cleared, HelpLineCount becomes 0
// and "" is returned.
QString help3::LoadHelpTopic(QIODevice *device)
{
    // only the lines the window can show are kept, however long the file is
    const QByteArray key = '#' + QByteArray::number(HelpTopic);
    QByteArray line;
    bool failed = false;
    bool first = true;
    bool found = false;
    bool bom = false;
    while (nextLine(device, line, failed)) {
        if (first && line.startsWith("\xEF\xBB\xBF")) {
            bom = true;
            line.remove(0, 3);
        }
        first = false;
        // The whole line must match, so topic 1 does not stop at "#12".
        if (line == key) {
            found = true;
            break;
        }
    }
    QList<QByteArray> topic;
    // The size is tested before nextLine, so no further line is read once the topic is full.
    while (found && topic.size() < MaxLines && nextLine(device, line, failed)) {
        if (line.startsWith('#')) {
            break;
        }
        topic.append(line);
    }
    if (failed) {
        return QStringLiteral("Не удалось прочитать файл подсказки: %1")
            .arg(grelfin::systemReason(device->errorString()));
    }

    // Decoding the joined topic picks one encoding for all its lines; line by line, neighbours
    // could be decoded differently.
    const QByteArray joined = topic.join('\n');
    const QStringList text =
        bom ? QString::fromUtf8(joined).split(u'\n') : decodeText(joined).split(u'\n');
    HelpPage = 0;
    HelpLines.clear();
    for (qsizetype i = 0; i < topic.size(); ++i) {
        // The cut comes before splitRuns, so "@" codes use up part of the 64 characters.
        HelpLines.append(text.value(i).left(ReadLineLimit).left(MaxLineLength));
    }
    // The count cannot exceed MaxLines, 128, so it fits in 8 bits.
    HelpLineCount = static_cast<uint8_t>(HelpLines.size());
    return QString();
}

bool help3::Back()
{
    if (HelpPage == 0) {
        return false;
    }
    HelpPage = static_cast<uint8_t>(HelpPage - 1);
    return true;
}

// With 40 lines, 40 / 19 - 1 is 1, so pages 0 and 1 can advance and page 2, with the last two
// lines, cannot. Below 19 lines the left side is -1, which needs the signed comparison.
bool help3::Forward()
{
    // the last reachable page is HelpLineCount div 19 (empty when a multiple of 19)
    if (HelpLineCount / LinesPerPage - 1 >= int(HelpPage)) {
        HelpPage = static_cast<uint8_t>(HelpPage + 1);
        return true;
    }
    return false;
}

// "ab@rcd" entered in black gives "ab" in black and "cd" in red, and leaves colour red. A lone "@"
// at the end is dropped, and "@@" disappears whole, so the sign itself is never shown.
QList<help3::Run> help3::splitRuns(const QString &line, QColor &colour)
{
    QList<Run> runs;
    QString rest = line;
    qsizetype at;
    while ((at = rest.indexOf(QLatin1Char('@'))) >= 0) {
        if (at > 0) {
            runs.append({rest.left(at), colour});
        }
        if (at + 1 < rest.size()) {
            colour = colourForLetter(rest.at(at + 1), colour);
        }
        rest = rest.mid(at + 2);
    }
    if (!rest.isEmpty()) {
        runs.append({rest, colour});
    }
    return runs;
}

QStringList help3::pageLines() const
{
    QStringList lines;
    const int first = HelpPage * LinesPerPage;
    for (int i = first; i < first + LinesPerPage && i <= HelpLineCount - 1; ++i) {
        // Both fields are public, so a count larger than the list yields blank lines instead of an
        // index out of range.
        lines.append(i < HelpLines.size() ? HelpLines.at(i) : QString());
    }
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
            // drawText places the baseline, hence the ascent added to the top of the line; the
            // third line, for instance, has its top at 2 * 18 + 6 = 42.
            painter.drawText(QPoint(x, y + metrics.ascent()), run.text);
            x += metrics.horizontalAdvance(run.text);
        }
    }
    painter.restore();
}
