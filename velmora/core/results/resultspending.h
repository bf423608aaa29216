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

    // A file that cannot be read, or whose record the store refused, and why.
    struct Refused
    {
        QString file;
        QString reason;
    };

    // Keeps one record (its key must be set), whole or not at all: "" or why
    // it could not be written (a full disk leaves no file behind).
    [[nodiscard]] QString add(const ResultRecord &record) const;
    // The waiting records, oldest first, each read whole whatever its size.
    // Files that cannot be read are left out, and named in *unreadable.
    QList<Entry> entries(QList<Refused> *unreadable = nullptr) const;
    int count() const;
    // After the record was stored: forgets it. A file already gone is fine;
    // "" or why the file stays.
    [[nodiscard]] QString remove(const Entry &entry) const;

    // Moves a file the store cannot take into the folder "refused" beside the
    // waiting ones, with the reason next to it, so that it no longer holds up
    // the others and is never deleted; "" or why it stays where it is.
    [[nodiscard]] QString setAside(const QString &file, const QString &reason) const;
    // The files set aside, oldest first, with their reasons.
    QList<Refused> refused() const;
    QString refusedFolder() const;

private:
    QString m_folder;
};
