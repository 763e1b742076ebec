// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1252 text: every byte comes back from text; what the code page lacks becomes "?".
#include "core/Ansi.h"

#include <QTest>

class AnsiTest : public QObject
{
    Q_OBJECT

private slots:
    void everyByteComesBack();
    void textBecomesBytes_data();
    void textBecomesBytes();
};

// Walks all 256 byte values one by one. Each must decode to exactly one character and encode back
// to the same byte, so no byte is lost or merged with another.
void AnsiTest::everyByteComesBack()
{
    QByteArray all;
    for (int value = 0; value < 256; ++value) {
        const QByteArray byte(1, char(value));
        const QString shown = fromAnsi(byte);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(toAnsi(shown), byte);
        all += byte;
    }
    // The same round trip runs on all 256 bytes joined in order, so a longer run must still give
    // one character per byte, each in its place.
    QCOMPARE(toAnsi(fromAnsi(all)), all);
}

void AnsiTest::textBecomesBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << QStringLiteral("hello") << QByteArray("hello");
    QTest::newRow("umlauts") << QStringLiteral("Gr\u00FC\u00DFe")
                             << QByteArray("Gr\xFC\xDF"
                                           "e");
    // Bytes 0x80 and 0x86 hold characters from well above Latin-1, so the mapping cannot be a
    // plain cast of the character code.
    QTest::newRow("euro and dagger") << QStringLiteral("\u20AC\u2020") << QByteArray("\x80\x86");
    QTest::newRow("not in the code page") << QStringLiteral("\u0141\u00F3d\u017A")
                                          << QByteArray("?\xF3"
                                                        "d?");
    QTest::newRow("beyond the basic plane, one character")
        << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
    // An unpaired high surrogate cannot be encoded and still gives exactly one "?".
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
    QTest::newRow("control characters") << QStringLiteral("\t\u001A\r") << QByteArray("\t\x1A\r");
    // A null QString must give an empty byte array, not a null one or a "?".
    QTest::newRow("empty") << QString() << QByteArray();
}

void AnsiTest::textBecomesBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toAnsi(text), bytes);
}

QTEST_GUILESS_MAIN(AnsiTest)
#include "tst_ansi.moc"
