// SPDX-License-Identifier: GPL-3.0-or-later
// The client list's comma text, as the server writes it and as a client reads it.

#include "protocol/CommaText.h"

#include <QTest>

using Entries = QList<QByteArray>;

// Pairs writeCommaText with readCommaText: each table shows one direction on its own, and the
// round trip checks that what the writer quotes, the reader takes back whole.
class CommaTextTest : public QObject
{
    Q_OBJECT

private slots:
    void writes_data();
    void writes();
    void reads_data();
    void reads();
    void writtenListsReadBack();
};

// Quotes an entry only when it holds a blank, comma, quote or control character, or when it is the
// only entry and empty. An empty list gives empty text.
void CommaTextTest::writes_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty list") << Entries{} << QByteArray();
    // An empty text reads back as no entries at all, so a lone empty entry has to be written as
    // two quotes to survive the round trip.
    QTest::newRow("only entry empty") << Entries{""} << QByteArray("\"\"");
    QTest::newRow("endpoints") << Entries{"127.000.000.002", "127.000.000.003"}
                               << QByteArray("127.000.000.002,127.000.000.003");
    QTest::newRow("blank") << Entries{"a b"} << QByteArray("\"a b\"");
    QTest::newRow("quote doubled") << Entries{"say \"hi\""} << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("comma") << Entries{"a,b", "c"} << QByteArray("\"a,b\",c");
    QTest::newRow("control character") << Entries{"a\tb"} << QByteArray("\"a\tb\"");
    // Between two commas an empty entry needs no quotes: the reader already yields "" there.
    QTest::newRow("empty among others") << Entries{"a", "", "b"} << QByteArray("a,,b");
    // Bytes above 0x7F count as plain text, not as control characters, so they stay bare.
    QTest::newRow("high bytes unquoted") << Entries{"\xFC\xE4"} << QByteArray("\xFC\xE4");
}

void CommaTextTest::writes()
{
    QFETCH(Entries, entries);
    QFETCH(QByteArray, text);
    QCOMPARE(writeCommaText(entries), text);
}

// Blanks and commas both separate entries. A run of blanks next to a comma adds no extra entry,
// and a trailing comma adds nothing, while a leading comma gives an empty first entry.
void CommaTextTest::reads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Entries>("entries");
    QTest::newRow("empty") << QByteArray() << Entries{};
    QTest::newRow("blanks only") << QByteArray(" \t\r\n") << Entries{};
    QTest::newRow("plain") << QByteArray("a,b,c") << Entries{"a", "b", "c"};
    QTest::newRow("blanks separate") << QByteArray("a b  c") << Entries{"a", "b", "c"};
    QTest::newRow("blanks around commas") << QByteArray(" a , b ") << Entries{"a", "b"};
    QTest::newRow("two commas") << QByteArray("a,,b") << Entries{"a", "", "b"};
    QTest::newRow("comma at the end") << QByteArray("a,") << Entries{"a"};
    QTest::newRow("comma at the start") << QByteArray(",a") << Entries{"", "a"};
    QTest::newRow("quoted") << QByteArray("\"a b\",c") << Entries{"a b", "c"};
    QTest::newRow("doubled quote") << QByteArray("\"x\"\"y\"") << Entries{"x\"y"};
    // With no closing quote, the entry runs to the end, commas and blanks included.
    QTest::newRow("unterminated quote") << QByteArray("\"a,b c") << Entries{"a,b c"};
    QTest::newRow("two quotes") << QByteArray("\"\"") << Entries{""};
    // Text straight after a closing quote starts a new entry rather than joining the quoted one.
    QTest::newRow("text after quote") << QByteArray("\"a\"b") << Entries{"a", "b"};
    // The explicit length of 7 keeps the NUL and what follows in the array, so the row checks that
    // reading stops at the NUL.
    QTest::newRow("ends at NUL") << QByteArray("a,b\0c,d", 7) << Entries{"a", "b"};
    QTest::newRow("high bytes") << QByteArray("\xFC,\x80") << Entries{"\xFC", "\x80"};
}

void CommaTextTest::reads()
{
    QFETCH(QByteArray, text);
    QFETCH(Entries, entries);
    QCOMPARE(readCommaText(text), entries);
}

// Each list mixes the cases the writer must quote (blank, comma, quote, empty entries), so any
// quoting the reader cannot undo fails here.
void CommaTextTest::writtenListsReadBack()
{
    const QList<Entries> lists = {{"a"}, {"a b", "c,d", "e\"f"}, {""}, {"x", "", "y"}};
    for (const Entries &entries : lists)
        QCOMPARE(readCommaText(writeCommaText(entries)), entries);
}

QTEST_MAIN(CommaTextTest)
#include "tst_commatext.moc"
