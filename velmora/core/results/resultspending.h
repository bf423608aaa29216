// PendingResults: records waiting to be stored, one file each in the user's folder.
#pragma once

#include "resultsstore.h"

#include <QList>
#include <QString>

// Records that wait to be stored: one small file per record in a folder of
// the user's own, each written whole and atomically. Adding needs no lock, so
// any number of Velmora processes of one user can add and send at once; a
// record sent twice is stored once by its key, so two senders racing over the
// same file do no harm. A file leaves the folder only after its record was
// confirmed stored.
class PendingResults
{
public:
    // An empty folder means the user's data folder.
    explicit PendingResults(const QString &folder = QString());

    static QString defaultFolder();
    QString folder() const { return m_folder; }

    struct Entry
    {
        QString file;
        ResultRecord record;
    };

    // Keeps one record (its key must be set); "" or why it could not be written.
    [[nodiscard]] QString add(const ResultRecord &record) const;
    // The waiting records, oldest first. Files that cannot be read stay where
    // they are and are left out.
    QList<Entry> entries() const;
    int count() const;
    // After the record was stored: forgets it. A file already gone is fine;
    // "" or why the file stays.
    [[nodiscard]] QString remove(const Entry &entry) const;

private:
    QString m_folder;
};
