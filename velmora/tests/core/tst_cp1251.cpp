// Windows-1251: every byte at every position of short and long texts comes
// back as it was, and the chart agrees with Qt's own codec where Qt has one.

#include "documents/cp1251.h"

#include <QStringDecoder>
#include <QtTest>

// Sends bytes and texts through cp1251 in both directions and demands the same bytes back.
// One-character rows pin single places of the chart; the loops then put each of the 256 byte
// values at each position of two backgrounds, and last put characters without a byte among
// Cyrillic letters. The exact and the lossy way of encoding are held against the same text, so
// they cannot drift apart unnoticed.
class tst_cp1251 : public QObject
{
    Q_OBJECT

private slots:
    void knownCharacters_data();
    void knownCharacters();
    void everyByteAtEveryPosition_data();
    void everyByteAtEveryPosition();
    void unrepresentableCharacters_data();
    void unrepresentableCharacters();
};

// A few landmarks of the chart, checked also where Qt has no codec to compare with.
void tst_cp1251::knownCharacters_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unit");
    QTest::newRow("А, the first letter") << 0xC0 << 0x0410;
    QTest::newRow("я, the last letter") << 0xFF << 0x044F;
    QTest::newRow("Ё") << 0xA8 << 0x0401;
    QTest::newRow("ё") << 0xB8 << 0x0451;
    QTest::newRow("№") << 0xB9 << 0x2116;
    QTest::newRow("euro sign") << 0x88 << 0x20AC;
    QTest::newRow("no-break space") << 0xA0 << 0x00A0;
    // A byte without a character still decodes to the code unit of its own number, so decoding
    // loses nothing and the byte can be written back.
    QTest::newRow("unassigned 0x98") << 0x98 << 0x0098;
    QTest::newRow("ASCII tilde") << 0x7E << 0x007E;
}

void tst_cp1251::knownCharacters()
{
    QFETCH(int, byte);
    QFETCH(int, unit);
    const char b = char(byte);
    QCOMPARE(cp1251::decode(QByteArrayView(&b, 1)), QString(QChar(char16_t(unit))));
    QCOMPARE(cp1251::encode(QString(QChar(char16_t(unit)))), QByteArray(1, b));
}

void tst_cp1251::everyByteAtEveryPosition_data()
{
    QTest::addColumn<QByteArray>("background");
    QTest::newRow("ASCII") << QByteArray("abcdefghijklmnopqrstuvwxyz0123456789ABCD");
    QTest::newRow("Cyrillic") << QByteArray("\xF1\xFA\xE5\xF8\xFC\xE6\xE5\xE5\xF9\xB8"
                                            "\xFD\xF2\xE8\xF5\xEC\xFF\xE3\xEA\xE8\xF5"
                                            "\xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8"
                                            "\xF5\xE1\xF3\xEB\xEE\xEA\xE4\xE0\xC0\xDF");
}

void tst_cp1251::everyByteAtEveryPosition()
{
    QFETCH(QByteArray, background);
    // Qt has the code page only when built with ICU
    QStringDecoder reference("windows-1251");
    // The lengths lie on and beside multiples of eight, where code that works in blocks would hand
    // over to its tail. Their sum is 226, so a background is tried with 226 * 256 = 57856 texts;
    // the longest, 40, takes the whole of either background.
    for (int length : {1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 31, 33, 40}) {
        for (int at = 0; at < length; ++at) {
            for (int b = 0; b < 256; ++b) {
                QByteArray bytes = background.left(length);
                bytes[at] = char(b);
                const QString text = cp1251::decode(bytes);
                if (reference.isValid()) {
                    QCOMPARE(text, reference.decode(bytes));
                }
                // encodeExact gets a bare pointer and no size, so the buffer must already hold one
                // byte for each UTF-16 unit.
                QByteArray back(text.size(), '\0');
                QVERIFY(cp1251::encodeExact(back.data(), text));
                QCOMPARE(back, bytes);
                QCOMPARE(cp1251::encode(text), bytes);
            }
        }
    }
}

void tst_cp1251::unrepresentableCharacters_data()
{
    QTest::addColumn<QString>("odd");
    QTest::newRow("Latin ü") << QString::fromUtf8("ü");
    QTest::newRow("Greek") << QString::fromUtf8("Ω");
    // next to the Cyrillic letters of the code page
    QTest::newRow("U+0400 before the block") << QString(QChar(0x0400));
    // It lies between я at U+044F and ё at U+0451, which both have a byte, so a plain range check
    // would let it through.
    QTest::newRow("U+0450 after the block") << QString(QChar(0x0450));
    QTest::newRow("CJK") << QString::fromUtf8("中");
}

void tst_cp1251::unrepresentableCharacters()
{
    QFETCH(QString, odd);
    const QString background = QString::fromUtf8("абвгдежзийклмнопрстуфхцчшщъыьэюя");
    for (int at = 0; at < background.size(); ++at) {
        QString text = background;
        text[at] = odd[0];
        QByteArray out(text.size(), '\0');
        QVERIFY(!cp1251::encodeExact(out.data(), text));
        QVERIFY(!cp1251::canEncode(text));
        const QByteArray lossy = cp1251::encode(text);
        QCOMPARE(lossy.size(), text.size());
        // One question mark stands for one character, so the positions after it do not shift.
        QCOMPARE(lossy[at], '?');
    }
}

QTEST_GUILESS_MAIN(tst_cp1251)
#include "tst_cp1251.moc"
