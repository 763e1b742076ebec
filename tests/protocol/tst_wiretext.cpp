// SPDX-License-Identifier: GPL-3.0-or-later
// Text on the wire: Windows-1252 where it holds the text, UTF-8 where it cannot, and how a
// client reads each line of what it gets back.

#include "core/WireText.h"
#include "protocol/ConsoleLines.h"
#include "protocol/ReceivedText.h"

#include <QTest>

// Each slot checks one function against its rows: toWire and fromWire, receivedText, and
// consoleLines.
class WireTextTest : public QObject
{
    Q_OBJECT

private slots:
    void sent_data();
    void sent();
    void read_data();
    void read();
    void gluedLinesAreReadEachOnItsOwn_data();
    void gluedLinesAreReadEachOnItsOwn();
    void consoleShowsUtf8Lines();
};

// toWire uses Windows-1252 when every character fits it, and UTF-8 for the whole message
// otherwise. In the code page the euro sign is the single byte 0x80.
void WireTextTest::sent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << QStringLiteral("hello") << QByteArray("hello");
    QTest::newRow("accents of the code page") << QStringLiteral("Gr\u00FC\u00DF Gott, \u00E7a va")
                                              << QByteArray("Gr\xFC\xDF Gott, \xE7"
                                                            "a va");
    QTest::newRow("euro sign") << QStringLiteral("5 \u20AC") << QByteArray("5 \x80");
    QTest::newRow("Cyrillic") << QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442")
                              << QByteArray("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    QTest::newRow("Greek") << QStringLiteral("\u0395\u03BB") << QByteArray("\xCE\x95\xCE\xBB");
    QTest::newRow("Polish") << QStringLiteral("\u0142") << QByteArray("\xC5\x82");
    QTest::newRow("Chinese") << QStringLiteral("\u4F60\u597D")
                             << QByteArray("\xE4\xBD\xA0\xE5\xA5\xBD");
    QTest::newRow("emoji") << QStringLiteral("\U0001F600") << QByteArray("\xF0\x9F\x98\x80");
    // One character outside the code page makes the whole message UTF-8.
    QTest::newRow("mixed") << QStringLiteral("\u00FC \u0142") << QByteArray("\xC3\xBC \xC5\x82");
    QTest::newRow("empty") << QString() << QByteArray();
}

void WireTextTest::sent()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toWire(text), bytes);
    // Each encoded row must decode back to the text, so the choice of encoding can always be read
    // back.
    QCOMPARE(fromWire(bytes), text);
}

void WireTextTest::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("Windows-1252") << QByteArray("Gr\xFC\xDF") << QStringLiteral("Gr\u00FC\u00DF");
    QTest::newRow("UTF-8") << QByteArray("\xE2\x9C\x93 ok") << QStringLiteral("\u2713 ok");
    // Not UTF-8, so every byte is the code page's, the undefined ones included.
    QTest::newRow("cut sequence") << QByteArray("ab\xC3") << QStringLiteral("ab\u00C3");
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << QStringLiteral("\u00C0\u00AF");
    // A surrogate encoded in UTF-8 is invalid, so each of its bytes is read through the code page.
    // Byte 0x80 becomes the euro sign.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80")
                               << QStringLiteral("\u00ED\u00A0\u20AC");
    QTest::newRow("beyond U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80") << QStringLiteral("\u00F4\u0090\u20AC\u20AC");
    QTest::newRow("undefined byte") << QByteArray("\x81") << QStringLiteral("\u0081");
    // Windows-1252 text that happens to be valid UTF-8 is read as UTF-8: the rule's one guess.
    QTest::newRow("code page text that is UTF-8")
        << QByteArray("\xC3\xBC") << QStringLiteral("\u00FC");
}

void WireTextTest::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(fromWire(bytes), text);
    // For one line without a head, receivedText must agree with fromWire.
    QCOMPARE(receivedText(bytes), text);
}

// receivedText splits at line heads and decodes each part on its own. A head is a kind letter, a
// padded address, an optional port and " (muted)", then a colon.
void WireTextTest::gluedLinesAreReadEachOnItsOwn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("code page, then UTF-8")
        << QByteArray("C 127.000.000.002: Gr\xFC\xDF"
                      "E 127.000.000.003: \xD0\x9F")
        << QStringLiteral("C 127.000.000.002: Gr\u00FC\u00DFE 127.000.000.003: \u041F");
    QTest::newRow("UTF-8, then code page, with ports and a mute")
        << QByteArray("S 010.000.000.001/01024: \xE2\x82\xAC"
                      "C 010.000.000.002/40000 (muted): \x80")
        << QStringLiteral("S 010.000.000.001/01024: \u20ACC 010.000.000.002/40000 (muted): \u20AC");
    QTest::newRow("lines of one message")
        << QByteArray("C 127.000.000.002: \xCE\x95\r\nC 127.000.000.002: \xCE\xBB")
        << QStringLiteral("C 127.000.000.002: \u0395\r\nC 127.000.000.002: \u03BB");
    // Unpadded addresses are not heads, so the whole line is read as one part. Its "\xFC" is not
    // UTF-8, so the bytes after it are read through the code page as well.
    QTest::newRow("no head is no line") << QByteArray("C 127.0.0.2: \xFC C 1.2.3.4: \xD0\x9F")
                                        << QStringLiteral("C 127.0.0.2: \u00FC C 1.2.3.4: "
                                                          "\u00D0\u0178");
}

void WireTextTest::gluedLinesAreReadEachOnItsOwn()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(receivedText(bytes), text);
}

void WireTextTest::consoleShowsUtf8Lines()
{
    const QByteArray line = "C 127.000.000.002: \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82,"
                            " \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80";
    // A line that is valid UTF-8 comes back as one decoded string.
    QCOMPARE(consoleLines(line),
             QStringList{QStringLiteral("C 127.000.000.002: \u041F\u0440\u0438\u0432\u0435\u0442, "
                                        "\u4F60\u597D \U0001F600")});
}

// GUILESS creates a QCoreApplication without any windows.
QTEST_GUILESS_MAIN(WireTextTest)
#include "tst_wiretext.moc"
