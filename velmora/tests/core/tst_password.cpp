// The teacher's password: salted hashes, matching and teacher access.
#include "shell/password.h"
#include "shell/settingsstore.h"
#include "tempsettings.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Covers three layers: hash and isHash by themselves, matches against a given stored value, and
// teacherAccess, which reads the login and password from the store and may write the password
// back. A stored password can be a hash or clear text, and much of the test data is about telling
// the two apart.
class tst_password : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempSettings> m_dir;

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Gives every data row an empty store of its own. Some rows of teacherAccess depend on finding
    // no login or password there.
    void init()
    {
        m_dir = std::make_unique<TempSettings>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    void hashIsSaltedAndNeverTheText_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("latin") << QStringLiteral("abc");
        QTest::newRow("cyrillic") << QStringLiteral("Пароль-Ёж");
        QTest::newRow("empty") << QString();
        // A password may itself begin like a hash; it has to be hashed like any other text and not
        // taken for one already made.
        QTest::newRow("looks like a hash") << QStringLiteral("$argon2id$");
    }
    void hashIsSaltedAndNeverTheText()
    {
        QFETCH(QString, plain);
        QString first;
        QString second;
        // hash returns an error text, empty on success, and writes its result through the pointer.
        // Two results from one password are needed to show that they differ and that both still
        // match.
        QCOMPARE(password::hash(plain, &first), QString());
        QCOMPARE(password::hash(plain, &second), QString());
        QVERIFY(password::isHash(first));
        QVERIFY(first != plain);
        QVERIFY2(first != second, "every hash takes a new salt");
        QVERIFY(password::matches(plain, first));
        QVERIFY(password::matches(plain, second));
        QVERIFY(!password::matches(plain + u'x', first));
    }

    void matches_data()
    {
        QTest::addColumn<QString>("stored"); // "#" + text stands for the hash of text
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("match");
        QTest::addColumn<bool>("clearText");
        // With nothing stored, only an empty entry matches, and it is not reported as clear text.
        // The "#" row below reaches the same answer through a real hash of the empty string.
        QTest::newRow("nothing stored, nothing typed") << QString() << QString() << true << false;
        QTest::newRow("nothing stored, something typed")
            << QString() << QStringLiteral("a") << false << false;
        QTest::newRow("hash, right")
            << QStringLiteral("#Учитель1") << QStringLiteral("Учитель1") << true << false;
        QTest::newRow("hash, letter case differs")
            << QStringLiteral("#Учитель1") << QStringLiteral("учитель1") << false << false;
        QTest::newRow("hash, empty typed")
            << QStringLiteral("#Учитель1") << QString() << false << false;
        QTest::newRow("hash of empty, empty typed")
            << QStringLiteral("#") << QString() << true << false;
        QTest::newRow("clear, right")
            << QStringLiteral("старый") << QStringLiteral("старый") << true << true;
        // The typed text is not trimmed. The last column is false although the stored value is
        // clear text, because the flag is raised only together with a match.
        QTest::newRow("clear, trailing space")
            << QStringLiteral("старый") << QStringLiteral("старый ") << false << false;
        // a clear password that only begins like a hash is still a clear password
        QTest::newRow("clear, beginning like a hash")
            << QStringLiteral("$argon2id$broken") << QStringLiteral("$argon2id$broken") << true
            << true;
        // The last part of the hash is absent, so the value doesn't count as a hash and is
        // compared letter by letter as clear text.
        QTest::newRow("clear, a hash cut short")
            << QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA")
            << QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA") << true
            << true;
        // Here the form is complete, so the value is treated as a hash and typing the stored text
        // itself does not match. Compared as clear text, the two equal strings would have been
        // accepted.
        QTest::newRow("well-formed hash of another password")
            << QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$"
                              "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8")
            << QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$"
                              "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8")
            << false << false;
    }
    void matches()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, match);
        QFETCH(bool, clearText);
        // mid(1) makes a separate copy without the "#", so hash can write its result into the same
        // variable. The hash is made at run time because its salt changes with every call.
        if (stored.startsWith(u'#'))
            QCOMPARE(password::hash(stored.mid(1), &stored), QString());
        // Starts as the opposite of the expected value, so the comparison passes only if matches
        // really sets the flag, also when there is no match.
        bool wasClear = !clearText;
        QCOMPARE(password::matches(typed, stored, &wasClear), match);
        QCOMPARE(wasClear, clearText);
    }

    void teacherAccess_data()
    {
        QTest::addColumn<QString>("storedLogin");    // null: never stored
        QTest::addColumn<QString>("storedPassword"); // null: never stored; "#" + text: its hash
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("storedBecomesHash");

        const QString login = QStringLiteral("Иванова");
        const QString pass = QStringLiteral("ключ");
        // Only a marker at this point; the test body replaces it with a real hash before storing
        // it.
        const QString hashed = u'#' + pass;
        QTest::newRow("empty store, empty boxes")
            << QString() << QString() << QString() << QString() << true << false;
        QTest::newRow("empty store, a password typed")
            << QString() << QString() << QString() << pass << false << false;
        QTest::newRow("empty store, a login typed")
            << QString() << QString() << login << QString() << false << false;
        QTest::newRow("right login and password")
            << login << hashed << login << pass << true << false;
        QTest::newRow("wrong password")
            << login << hashed << login << QStringLiteral("ключи") << false << false;
        QTest::newRow("wrong login")
            << login << hashed << QStringLiteral("Петрова") << pass << false << false;
        QTest::newRow("login letter case counts")
            << login << hashed << QStringLiteral("иванова") << pass << false << false;
        QTest::newRow("login spaces count")
            << login << hashed << login + u' ' << pass << false << false;
        // A clear password that matches is replaced in the store by its hash during the same call,
        // so access is granted and the clear text is gone afterwards.
        QTest::newRow("clear text matches and is rehashed")
            << login << pass << login << pass << true << true;
        QTest::newRow("clear text, wrong password stays")
            << login << pass << login << QStringLiteral("КЛЮЧ") << false << false;
        // The replacement depends on the password alone: the empty login is refused, yet the
        // matching clear text is still turned into a hash.
        QTest::newRow("clear text, wrong login still rehashed")
            << login << pass << QString() << pass << false << true;
    }
    void teacherAccess()
    {
        QFETCH(QString, storedLogin);
        QFETCH(QString, storedPassword);
        QFETCH(QString, login);
        QFETCH(QString, typed);
        QFETCH(bool, granted);
        QFETCH(bool, storedBecomesHash);

        const QString options = QStringLiteral("Options");
        // Tests for null and not for empty, so a null row leaves the key out of the store
        // altogether and teacherAccess meets a setting that was never written.
        if (!storedLogin.isNull())
            QCOMPARE(WriteSetting(options, QStringLiteral("Login"), storedLogin), QString());
        if (storedPassword.startsWith(u'#'))
            QCOMPARE(password::hash(storedPassword.mid(1), &storedPassword), QString());
        if (!storedPassword.isNull())
            QCOMPARE(WriteSetting(options, QStringLiteral("Password"), storedPassword), QString());

        QCOMPARE(password::teacherAccess(login, typed), granted);

        const QString after = ReadSetting(options, QStringLiteral("Password"), QString());
        if (storedBecomesHash) {
            QVERIFY(password::isHash(after));
            QVERIFY(password::matches(typed, after));
            // This works because the rows that expect a new hash all type a non-empty password;
            // contains is true for an empty string, so a row with nothing typed would fail here.
            QVERIFY(!after.contains(typed));
        } else {
            // In every other case the stored value must be unchanged, also an existing hash, which
            // is not renewed on a successful login. If nothing was stored, both sides are empty,
            // and QString treats null and empty as equal.
            QCOMPARE(after, storedPassword);
        }
    }
};

QTEST_GUILESS_MAIN(tst_password)
#include "tst_password.moc"
