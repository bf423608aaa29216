// Windows-1251: the tables agree with Qt's own codec for every byte at every
// position of short and long texts.

#include "documents/cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

class tst_cp1251 : public QObject
{
    Q_OBJECT

private slots:
    void everyByteAtEveryPosition_data();
    void everyByteAtEveryPosition();
    void unrepresentableCharacters_data();
    void unrepresentableCharacters();
};

void tst_cp1251::everyByteAtEveryPosition_data()
{
    QTest::addColumn<QByteArray>("background");
    QTest::newRow("ASCII") << QByteArray("abcdefghijklmnopqrstuvwxyz0123456789ABCD");
    QStringEncoder encoder("windows-1251");
    QTest::newRow("Cyrillic") << QByteArray(
        encoder.encode(QString::fromUtf8("съешьжеещёэтихмягкихфранцузскихбулокдаАЯ")));
}

void tst_cp1251::everyByteAtEveryPosition()
{
    QFETCH(QByteArray, background);
    QStringDecoder reference("windows-1251");
    for (int length : {1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 31, 33, 40}) {
        for (int at = 0; at < length; ++at) {
            for (int b = 0; b < 256; ++b) {
                QByteArray bytes = background.left(length);
                bytes[at] = char(b);
                const QString text = cp1251::decode(bytes);
                QCOMPARE(text, reference.decode(bytes));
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
        QCOMPARE(lossy[at], '?');
    }
}

QTEST_GUILESS_MAIN(tst_cp1251)
#include "tst_cp1251.moc"
