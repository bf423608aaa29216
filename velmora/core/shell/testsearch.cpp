/*
 * Decides which catalogue entries answer a search for a title and, if one is given, a topic. Both
 * sides of a comparison go through normalized, and a blank wanted topic leaves the title to decide
 * alone. The topic is not in the list itself: catalogueTopic takes the file's path from the
 * settings store and reads the topic out of that file, so findMatches asks for it only once the
 * title fits.
 */
#include "testsearch.h"

#include "documents/clsINI.h"
#include "documents/testfile.h"
#include "mdlMenu.h"
#include "settingsstore.h"

namespace testsearch {

QString normalized(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ') {
        ++begin;
    }
    while (end > begin && text.at(end - 1) == u' ') {
        --end;
    }
    return text.mid(begin, end - begin).toUpper();
}

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c != u' ') {
            return false;
        }
    }
    return true;
}

bool matches(const QString &title, const QString &fileTopic, const QString &wantedTitle,
             const QString &wantedTopic)
{
    if (normalized(title) != normalized(wantedTitle)) {
        return false;
    }
    if (isBlank(wantedTopic)) {
        return true;
    }
    if (clsINI::isMissing(fileTopic)) {
        return false;
    }
    return normalized(fileTopic) == normalized(wantedTopic);
}

QString catalogueTopic(const QString &title)
{
    const QString path = ReadSetting(QStringLiteral("Tests"), title, QString());
    // An entry without a path, or a store that cannot be read, ends in the same marker as a file
    // without a topic.
    if (path.isEmpty()) {
        return clsINI::Missing();
    }
    clsINI doc;
    doc.setFileName(path);
    return doc.Value(testfile::kMain, testfile::kTema);
}

QList<int> findMatches(const QStringList &titles, const QString &wantedTitle,
                       const QString &wantedTopic,
                       const std::function<QString(const QString &title)> &topicOf)
{
    QList<int> found;
    const QString title = normalized(wantedTitle);
    const bool anyTopic = isBlank(wantedTopic);
    for (int i = 0; i < titles.size(); ++i) {
        if (normalized(titles.at(i)) != title) {
            continue;
        }
        if (anyTopic || matches(titles.at(i), topicOf(titles.at(i)), wantedTitle, wantedTopic)) {
            // Repeated titles are all reported: "Algebra" and " ALGEBRA " at 0 and 1 both answer
            // "algebra" when no topic is wanted.
            found.append(i);
        }
    }
    return found;
}

int catalogueCount()
{
    // read as the list itself was loaded, so both agree on the count
    return mdlMenu::storedEntryCount();
}

} // namespace testsearch
