// The teacher's password: its hash, the check of a typed one, teacher access.
#pragma once

#include <QString>

// The teacher's password as it is kept in the settings store: an Argon2id
// hash in its text form "$argon2id$v=19$m=...,t=...,p=...$salt$hash", with a
// fresh random salt each time. A stored value not in that form is an old
// password kept in the clear.
namespace password {

// The salted hash of plain into *hashed: "" or why it failed (out of memory).
[[nodiscard]] QString hash(const QString &plain, QString *hashed);

// True when stored is in the hash form (and so never a clear password): the
// whole text parses as such a hash, not merely its beginning.
bool isHash(const QString &stored);

// Whether typed is the password the stored value stands for. An empty stored
// value stands for the empty password; a clear-text value must equal typed
// exactly, and then *clearText (if given) is set to true so that the caller
// can replace it by a hash.
bool matches(const QString &typed, const QString &stored, bool *clearText = nullptr);

// The access check of the start window against the stored "Options"/"Login"
// and "Options"/"Password": true when both match. A matching clear-text
// password is replaced in the store by its hash.
bool teacherAccess(const QString &login, const QString &typedPassword);

} // namespace password
