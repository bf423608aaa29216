// Finding a catalogue test by title and topic, for the search window.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Finding a catalogue test by its title and, optionally, its topic. Values
// are compared whole, in upper case (Cyrillic included), with leading and
// trailing space characters removed.
namespace testsearch {

// Upper case, spaces (only U+0020) cut off both ends.
QString normalized(const QString &text);

// True when text holds nothing but space characters (or nothing at all).
bool isBlank(const QString &text);

// Whether one listed test matches. fileTopic is the "Tema" of its file, or the
// INI document's missing-value marker, which matches no wanted topic.
bool matches(const QString &title, const QString &fileTopic, const QString &wantedTitle,
             const QString &wantedTopic);

// The topic of the catalogue test with this title: "Main"/"Tema" of the file
// stored under "Tests"/<title>, or the missing-value marker.
QString catalogueTopic(const QString &title);

// Positions of titles that match, in list order. The topic is looked up only
// when a topic is wanted and the title already matches.
QList<int>
findMatches(const QStringList &titles, const QString &wantedTitle, const QString &wantedTopic,
            const std::function<QString(const QString &title)> &topicOf = catalogueTopic);

// The entry count "Options"/"Tests", read as the catalogue reads it: a
// value that is not a whole number of entries reads as 0.
int catalogueCount();

} // namespace testsearch
