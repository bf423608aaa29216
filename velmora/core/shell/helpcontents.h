// The contents and index files of the help pages, read as nested entries.
#pragma once

#include <QList>
#include <QString>

// The contents (toc.hhc) and index (index.hhk) of the help pages: nested
// lists of entries, each with a name and the page it opens.
namespace helpcontents {

struct Entry
{
    QString name;
    QString local; // the page, relative to the help folder; may be empty
    QList<Entry> children;
};

// Reads the sitemap lists of a contents or index file: <ul> nesting, and in
// it the <object type="text/sitemap"> entries with their "Name" and "Local"
// parameters. Anything else in the file is skipped.
QList<Entry> parse(const QString &html);

} // namespace helpcontents
