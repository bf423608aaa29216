// help3: the help viewer's topic of "Plotvik.hlp", in pages of coloured lines.
#pragma once

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>

class QByteArray;
class QIODevice;
class QPainter;

// The help viewer's module: one topic of "Plotvik.hlp" held in memory,
// shown in pages of 19 lines with inline colour changes ("@b", "@g", "@k", "@r").
//
// The help file is single-byte text in the Russian code page (Windows-1251),
// one text line per line, CR LF or LF line ends. A file that is valid UTF-8 is
// read as UTF-8, so a help text edited in a UTF-8 editor still reads correctly.
class help3
{
public:
    static constexpr int MaxLines = 128;      // lines kept of one topic
    static constexpr int MaxLineLength = 64;  // characters kept of one line
    static constexpr int ReadLineLimit = 255; // characters read of one line
    static constexpr int LinesPerPage = 19;
    static constexpr int LinePitch = 18;
    static constexpr int Margin = 6;
    static constexpr int ButtonBand = 20; // strip at the bottom left unpainted

    static QString fileName() { return QStringLiteral("Plotvik.hlp"); }

    uint16_t HelpTopic = 0;
    QStringList HelpLines;
    uint8_t HelpLineCount = 0;
    uint8_t HelpPage = 0;

    // Reads topic HelpTopic from the help file in startFolder and sets HelpPage to 0.
    // Returns "" on success, else a Russian message; on failure the lines loaded
    // before stay as they were.
    [[nodiscard]] QString LoadHelpTopic(const QString &startFolder);
    // The same from an open device; reading stops after the topic's last kept
    // line, and of each line at most what ReadLineLimit characters need is held.
    [[nodiscard]] QString LoadHelpTopic(QIODevice *device);

    // Page turning; each returns true when the page changed.
    bool Back();
    bool Forward();

    // The lines of page HelpPage (up to 19; none past the last line).
    QStringList pageLines() const;

    // Paints page HelpPage onto a surface of the given outer size. The font
    // colour belongs to the surface and is never reset, so the last colour
    // set stays in force into the next line, page and repaint.
    void PaintHelpPage(QPainter &painter, const QSize &outerSize);

    QColor fontColour() const { return m_fontColour; }
    void setFontColour(const QColor &colour) { m_fontColour = colour; }

    // One piece of a line drawn in one colour.
    struct Run
    {
        QString text;
        QColor colour;
        bool operator==(const Run &) const = default;
    };
    // Splits a line at its "@" codes; colour is the colour in force before the
    // line and is left at the colour in force after it.
    static QList<Run> splitRuns(const QString &line, QColor &colour);
    // Decodes the bytes of a help file (see the class comment).
    static QString decodeText(const QByteArray &bytes);

private:
    QColor m_fontColour = Qt::black;
};
