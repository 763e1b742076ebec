// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: the profile reader and writer, the integer rule, Chat.ini load and save.
#include "tests/support/plain/TestFiles.h"

#include "core/ChatError.h"
#include "files/IntegerRule.h"
#include "files/ProfileFile.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The bytes that saving the default tables writes to a new file. The file uses CRLF line ends and
// has section Client with five keys, then section Server with the same five plus the three view
// options. The defaults are a black and a green border of width 4, windows of 600 by 450 and every
// flag 0.
const QByteArray SampleFile = "[Client]\r\n"
                              "BorderColor=000000\r\n"
                              "BorderWidth=4\r\n"
                              "WindowWidth=600\r\n"
                              "WindowHeight=450\r\n"
                              "ShowPorts=0\r\n"
                              "[Server]\r\n"
                              "BorderColor=008000\r\n"
                              "BorderWidth=4\r\n"
                              "WindowWidth=600\r\n"
                              "WindowHeight=450\r\n"
                              "ShowPorts=0\r\n"
                              "ShowWrite=0\r\n"
                              "Show_Read=0\r\n"
                              "PageEnabled=0\r\n";

// One named value of the settings, as a number; the view options live in section Server.
qint64 &valueSlot(RoleSettingsTables &settings, ServerViewOptions &view, int role,
                  const QString &field, qint64 &slot)
{
    // Copies the named field of the given role, or the named view option, into slot and returns
    // slot itself by reference, with flags becoming 0 or 1. An unknown name stops the run through
    // qFatal, so a misspelled table row cannot pass.
    if (field == "BorderColor")
        slot = settings.BorderColor[role];
    else if (field == "BorderWidth")
        slot = settings.BorderWidth[role];
    else if (field == "WindowWidth")
        slot = settings.WindowWidth[role];
    else if (field == "WindowHeight")
        slot = settings.WindowHeight[role];
    else if (field == "ShowPorts")
        slot = settings.ShowPorts[role];
    else if (field == "ShowWrite")
        slot = view.ShowWrite;
    else if (field == "Show_Read")
        slot = view.Show_Read;
    else if (field == "PageEnabled")
        slot = view.PageEnabled;
    else
        qFatal("unknown field");
    return slot;
}

qint64 fieldValue(RoleSettingsTables settings, ServerViewOptions view, int role,
                  const QString &field)
{
    // The tables arrive as copies, and the number lands in this local, which is returned by value
    // so that no reference to it leaves.
    qint64 slot = 0;
    return valueSlot(settings, view, role, field, slot);
}

void setField(RoleSettingsTables &settings, ServerViewOptions &view, int role, const QString &field,
              qint64 value)
{
    // Numbers are cast to the field's type, and flags are true for any non-zero value. An unknown
    // name stops the run as in valueSlot.
    if (field == "BorderColor")
        settings.BorderColor[role] = TColor(value);
    else if (field == "BorderWidth")
        settings.BorderWidth[role] = qint32(value);
    else if (field == "WindowWidth")
        settings.WindowWidth[role] = qint32(value);
    else if (field == "WindowHeight")
        settings.WindowHeight[role] = qint32(value);
    else if (field == "ShowPorts")
        settings.ShowPorts[role] = value != 0;
    else if (field == "ShowWrite")
        view.ShowWrite = value != 0;
    else if (field == "Show_Read")
        view.Show_Read = value != 0;
    else if (field == "PageEnabled")
        view.PageEnabled = value != 0;
    else
        qFatal("unknown field");
}
} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void integerRule_data();
    void integerRule();
    void colourForms_data();
    void colourForms();
    void profileRead_data();
    void profileRead();
    void profileWrite_data();
    void profileWrite();
    void firstRunWritesSampleFile();
    void loadsValue_data();
    void loadsValue();
    void saveThenLoadGivesSameValues();
    void saveKeepsUnknownLines();
    void unwritableFileRaises_data();
    void unwritableFileRaises();
    void garbageLoads_data();
    void garbageLoads();
    void emptyPathTouchesNothing();
    void limitPerAddressIsReadNeverWritten_data();
    void limitPerAddressIsReadNeverWritten();
    void webPortIsReadNeverWritten_data();
    void webPortIsReadNeverWritten();
};

void SettingsTest::integerRule_data()
{
    // The rows pin down tryParseInteger. Leading spaces are allowed, but tabs are not. After them
    // comes either a sign and decimal digits within qint32, or one of the prefixes 0x, 0X, $, x or
    // X followed by one to eight hex digits and no sign. Anything after the digits fails the whole
    // text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<qint32>("value");
    QTest::newRow("decimal") << "600" << true << 600;
    QTest::newRow("prefix 0x") << "0x10" << true << 16;
    QTest::newRow("prefix 0X") << "0X1f" << true << 31;
    QTest::newRow("prefix $") << "$10" << true << 16;
    QTest::newRow("prefix x") << "x10" << true << 16;
    QTest::newRow("prefix X") << "XaB" << true << 0xAB;
    QTest::newRow("minus") << "-5" << true << -5;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("leading spaces") << "  12" << true << 12;
    // Leading zeros are read as decimal, not octal: 007 is 7.
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    // The smallest qint32 is written as -2147483647 - 1, so no literal outside the int range is
    // needed.
    QTest::newRow("smallest") << "-2147483648" << true << qint32(-2147483647 - 1);
    // Eight hex digits give the 32 bits as they stand, so $80000000 is the smallest qint32 and
    // 0xFFFFFFFF is -1. Decimal text, by contrast, must fit the range itself.
    QTest::newRow("8 hex digits negative") << "$80000000" << true << qint32(-2147483647 - 1);
    QTest::newRow("all bits") << "0xFFFFFFFF" << true << -1;
    QTest::newRow("trailing letters") << "12px" << false << 0;
    QTest::newRow("trailing space") << "12 " << false << 0;
    QTest::newRow("tab is no space") << "\t12" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("only spaces") << "   " << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("two signs") << "+-5" << false << 0;
    QTest::newRow("prefix $ alone") << "$" << false << 0;
    QTest::newRow("prefix 0x alone") << "0x" << false << 0;
    QTest::newRow("9 hex digits") << "$123456789" << false << 0;
    // The limit is on digits, not value: nine digits fail even when leading zeros keep the value
    // at 1.
    QTest::newRow("9 hex digits leading zero") << "$000000001" << false << 0;
    QTest::newRow("above range") << "2147483648" << false << 0;
    QTest::newRow("below range") << "-2147483649" << false << 0;
    QTest::newRow("far above range") << "99999999999999999999999999999" << false << 0;
    QTest::newRow("sign before hex") << "-$10" << false << 0;
    QTest::newRow("plus before hex") << "+0x10" << false << 0;
    QTest::newRow("hex letters without prefix") << "abc" << false << 0;
    QTest::newRow("non-hex after prefix") << "$1g" << false << 0;
    // Only ASCII digits count, so digits of other scripts are refused.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0662") << false << 0;
    QTest::newRow("full-width digits") << QString::fromUtf8("\uFF11\uFF12") << false << 0;
    // The explicit length of 3 keeps the nul inside, so the text is 1, nul, 2.
    QTest::newRow("embedded nul") << QString(QLatin1String("1\0"
                                                           "2",
                                                           3))
                                  << false << 0;
}

void SettingsTest::integerRule()
{
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(qint32, value);
    // The output starts at a value that no row produces, so a refused text must leave it as it
    // was.
    const qint32 untouched = 12345;
    qint32 result = untouched;
    QCOMPARE(tryParseInteger(text, result), parses);
    QCOMPARE(result, parses ? value : untouched);
}

void SettingsTest::colourForms_data()
{
    // ColorToHex writes upper-case hex of at least six digits, and more only when the value needs
    // them. HexToColor must read both that text and its lower-case form back to the same value.
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<QString>("text");
    QTest::newRow("black") << 0x000000u << "000000";
    QTest::newRow("green") << 0x008000u << "008000";
    // Red lies in the low byte, so pure red is 0000FF and blue is FF0000.
    QTest::newRow("pure red") << 0x0000FFu << "0000FF";
    QTest::newRow("blue") << 0xFF0000u << "FF0000";
    QTest::newRow("system colour") << 0x8000000Fu << "8000000F";
    // Leading zeros beyond six digits are dropped, so 0x0ABCDEF1 gives seven digits.
    QTest::newRow("seven digits") << 0x0ABCDEF1u << "ABCDEF1";
    QTest::newRow("all bits") << 0xFFFFFFFFu << "FFFFFFFF";
}

void SettingsTest::colourForms()
{
    QFETCH(quint32, colour);
    QFETCH(QString, text);
    QCOMPARE(ColorToHex(colour), text);
    QCOMPARE(HexToColor(text), colour);
    QCOMPARE(HexToColor(text.toLower()), colour);
}

void SettingsTest::profileRead_data()
{
    // The rows pin down readString. Section and key names match in any letter case, and blanks are
    // dropped around the header name, as are blanks or tabs around key and value. A line needs an
    // equals sign to be a key, and the first equals sign splits it. A line starting with a
    // semicolon is a comment. Only the first matching section and its first matching key count.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QString fallback = "<fallback>";
    QTest::newRow("value") << QByteArray("[S]\r\nK=v\r\n") << "S"
                           << "K"
                           << "v";
    QTest::newRow("empty value is present") << QByteArray("[S]\r\nK=\r\n") << "S"
                                            << "K"
                                            << "";
    QTest::newRow("blanks around value and key") << QByteArray("[S]\r\n  K \t=  a b \t\r\n") << "S"
                                                 << "K"
                                                 << "a b";
    QTest::newRow("other letter cases") << QByteArray("[sEcT]\nkEy=1\n") << "Sect"
                                        << "KEY"
                                        << "1";
    QTest::newRow("blanks in header") << QByteArray("[ S ]\nK=1\n") << "S"
                                      << "K"
                                      << "1";
    QTest::newRow("missing key") << QByteArray("[S]\nL=1\n") << "S"
                                 << "K" << fallback;
    QTest::newRow("missing section") << QByteArray("[T]\nK=1\n") << "S"
                                     << "K" << fallback;
    // A key in a later section does not belong to S.
    QTest::newRow("key of the next section") << QByteArray("[S]\n[T]\nK=1\n") << "S"
                                             << "K" << fallback;
    QTest::newRow("key before any section") << QByteArray("K=1\n[S]\n") << "S"
                                            << "K" << fallback;
    QTest::newRow("line without equals is no key") << QByteArray("[S]\nK\n") << "S"
                                                   << "K" << fallback;
    QTest::newRow("comment is no key") << QByteArray("[S]\n;K=1\n") << "S"
                                       << "K" << fallback;
    QTest::newRow("first equals splits") << QByteArray("[S]\nK=a=b\n") << "S"
                                         << "K"
                                         << "a=b";
    QTest::newRow("first of two keys") << QByteArray("[S]\nK=1\nK=2\n") << "S"
                                       << "K"
                                       << "1";
    // Only the first [S] is searched, so the K in the second one is never found.
    QTest::newRow("first of two sections") << QByteArray("[S]\nL=1\n[S]\nK=2\n") << "S"
                                           << "K" << fallback;
    // A line that starts with a bracket but lacks the close is no header, so K still belongs to S.
    QTest::newRow("bracket without close is no header") << QByteArray("[S]\n[T\nK=1\n") << "S"
                                                        << "K"
                                                        << "1";
    // The last line counts even without a line end.
    QTest::newRow("no line end at the end") << QByteArray("[S]\r\nK=7") << "S"
                                            << "K"
                                            << "7";
    // Bytes above 127 come back as the Latin-1 characters of the same values.
    QTest::newRow("high bytes kept") << QByteArray("[S]\nK=\xE4\xFF\n") << "S"
                                     << "K" << QString::fromLatin1("\xE4\xFF");
}

void SettingsTest::profileRead()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath("Chat.ini");
    writeBytes(path, file);
    // The fallback comes back only when the key is not found.
    const QString result = ProfileFile(path).readString(section, key, "<fallback>");
    QCOMPARE(result, value);
    // An empty value must come back as an empty string, not a null one.
    QVERIFY(!result.isNull());
}

void SettingsTest::profileWrite_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");
    // Every row writes the value "9".
    QTest::newRow("replaces value") << QByteArray("[S]\r\nK=1\r\nL=2\r\n") << "S"
                                    << "K" << QByteArray("[S]\r\nK=9\r\nL=2\r\n");
    // Only the value changes; the key's spelling and the blanks on both sides of the value stay.
    QTest::newRow("keeps spelling and blanks") << QByteArray("[s]\n k = 1 \n") << "S"
                                               << "K" << QByteArray("[s]\n k = 9 \n");
    QTest::newRow("fills empty value") << QByteArray("[S]\nK=\n") << "S"
                                       << "K" << QByteArray("[S]\nK=9\n");
    // A new key goes straight after the section's last key line, ahead of the blank line and the
    // comment that lead into the next section.
    QTest::newRow("adds key after last key, before blanks and comments")
        << QByteArray("[S]\r\nL=2\r\n\r\n; next\r\n[T]\r\n") << "S"
        << "K" << QByteArray("[S]\r\nL=2\r\nK=9\r\n\r\n; next\r\n[T]\r\n");
    // When the section has no key, the new one goes right after the header.
    QTest::newRow("adds key to section without keys") << QByteArray("[S]\n\n[T]\n") << "S"
                                                      << "K" << QByteArray("[S]\nK=9\n\n[T]\n");
    // A last line without a line end first gets the file's CRLF, then the new key follows with its
    // own.
    QTest::newRow("adds key to last line without line end")
        << QByteArray("[S]\r\nL=2") << "S"
        << "K" << QByteArray("[S]\r\nL=2\r\nK=9\r\n");
    QTest::newRow("adds key after header without line end") << QByteArray("[S]") << "S"
                                                            << "K" << QByteArray("[S]\r\nK=9\r\n");
    // The new section takes the file's own line end, here LF, and goes after everything, blank
    // lines included.
    QTest::newRow("adds section at end with the file's line ends")
        << QByteArray("[T]\nA=1\n\n") << "S"
        << "K" << QByteArray("[T]\nA=1\n\n[S]\nK=9\n");
    QTest::newRow("adds section after last line without line end")
        << QByteArray("[T]\r\nA=1") << "S"
        << "K" << QByteArray("[T]\r\nA=1\r\n[S]\r\nK=9\r\n");
    // When there is no file, one is made with CRLF line ends.
    QTest::newRow("creates file") << QByteArray() << "S"
                                  << "K" << QByteArray("[S]\r\nK=9\r\n");
    // Only the first [S] gets the key; the second keeps its own K=2.
    QTest::newRow("first of two sections") << QByteArray("[S]\nL=1\n[S]\nK=2\n") << "S"
                                           << "K" << QByteArray("[S]\nL=1\nK=9\n[S]\nK=2\n");
    // Lines that are neither header nor key still belong to S, so the new key goes after them.
    QTest::newRow("lines without key belong to the section")
        << QByteArray("[S]\n[T\njunk\n") << "S"
        << "K" << QByteArray("[S]\n[T\njunk\nK=9\n");
    // The explicit length of 14 keeps the leading nul, and every byte outside the changed line
    // must be written back unchanged.
    QTest::newRow("binary bytes kept") << QByteArray("\0\xFF\r\r\n[S]\nK=1\n\x01", 14) << "S"
                                       << "K" << QByteArray("\0\xFF\r\r\n[S]\nK=9\n\x01", 14);
}

void SettingsTest::profileWrite()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath("Chat.ini");
    // An empty table entry means there is no file before the write.
    if (!before.isEmpty())
        writeBytes(path, before);
    ProfileFile ini(path);
    QVERIFY(ini.writeString(section, key, "9"));
    QCOMPARE(readBytes(path), after);
    // The same object must read the new value back at once.
    QCOMPARE(ini.readString(section, key, "<fallback>"), QString("9"));
    // Nothing but the file itself is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"Chat.ini"});
}

void SettingsTest::firstRunWritesSampleFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Chat.ini");
    RoleSettingsTables settings;
    ServerViewOptions view;
    // With no file, loading leaves every default untouched.
    loadSettingsFile(path, settings, view);
    QVERIFY(settings == RoleSettingsTables());
    QVERIFY(!view.ShowWrite && !view.Show_Read && !view.PageEnabled);
    // The save creates the file with exactly the sample bytes.
    saveSettingsFile(path, settings, view);
    QCOMPARE(readBytes(path), SampleFile);
    // A second run without changes writes the same bytes.
    saveSettingsFile(path, settings, view);
    QCOMPARE(readBytes(path), SampleFile);
}

void SettingsTest::loadsValue_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("field");
    // The start value is put into the field before loading, loaded is its value after, and written
    // is what a fresh save puts on that field's line.
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("loaded");
    QTest::addColumn<QString>("written");
    // An unreadable or empty colour becomes black, while an absent one keeps the current colour.
    QTest::newRow("unreadable colour is black")
        << QByteArray("[Client]\r\nBorderColor=zzz\r\n") << "Client"
        << "BorderColor" << qint64(0x0000FF) << qint64(0) << "000000";
    QTest::newRow("empty colour is black")
        << QByteArray("[Server]\r\nBorderColor=\r\n") << "Server"
        << "BorderColor" << qint64(0x008000) << qint64(0) << "000000";
    QTest::newRow("absent colour is kept")
        << QByteArray("[Server]\r\nBorderWidth=4\r\n") << "Server"
        << "BorderColor" << qint64(0x008000) << qint64(0x008000) << "008000";
    QTest::newRow("lower-case colour")
        << QByteArray("[Client]\r\nBorderColor=ff0000\r\n") << "Client"
        << "BorderColor" << qint64(0) << qint64(0xFF0000) << "FF0000";
    QTest::newRow("system colour")
        << QByteArray("[Client]\r\nBorderColor=8000000F\r\n") << "Client"
        << "BorderColor" << qint64(0) << qint64(0x8000000F) << "8000000F";
    // Colour text is plain hex only, so a $ or 0x prefix makes it unreadable and it loads as
    // black.
    QTest::newRow("colour with its own $")
        << QByteArray("[Server]\r\nBorderColor=$008000\r\n") << "Server"
        << "BorderColor" << qint64(0x008000) << qint64(0) << "000000";
    QTest::newRow("colour with its own 0x")
        << QByteArray("[Server]\r\nBorderColor=0x008000\r\n") << "Server"
        << "BorderColor" << qint64(0x008000) << qint64(0) << "000000";
    // Nine digits exceed a colour's 32 bits, so the colour loads as black.
    QTest::newRow("colour of 9 digits is black")
        << QByteArray("[Client]\r\nBorderColor=100000000\r\n") << "Client"
        << "BorderColor" << qint64(0xFF) << qint64(0) << "000000";
    // Numbers follow tryParseInteger, and an unreadable or empty value keeps the current one.
    QTest::newRow("width 0x10") << QByteArray("[Client]\r\nBorderWidth=0x10\r\n") << "Client"
                                << "BorderWidth" << qint64(4) << qint64(16) << "16";
    QTest::newRow("width $10") << QByteArray("[Server]\r\nBorderWidth=$10\r\n") << "Server"
                               << "BorderWidth" << qint64(4) << qint64(16) << "16";
    QTest::newRow("width abc keeps current")
        << QByteArray("[Client]\r\nBorderWidth=abc\r\n") << "Client"
        << "BorderWidth" << qint64(4) << qint64(4) << "4";
    QTest::newRow("empty width keeps current")
        << QByteArray("[Client]\r\nBorderWidth=\r\n") << "Client"
        << "BorderWidth" << qint64(7) << qint64(7) << "7";
    // No range is enforced on sizes, so -5 and 100 load as written.
    QTest::newRow("negative width") << QByteArray("[Client]\r\nBorderWidth=-5\r\n") << "Client"
                                    << "BorderWidth" << qint64(4) << qint64(-5) << "-5";
    QTest::newRow("small window width") << QByteArray("[Client]\r\nWindowWidth=100\r\n") << "Client"
                                        << "WindowWidth" << qint64(600) << qint64(100) << "100";
    // A flag is true for any non-zero number and is written back as 1.
    QTest::newRow("ShowPorts 2") << QByteArray("[Client]\r\nShowPorts=2\r\n") << "Client"
                                 << "ShowPorts" << qint64(0) << qint64(1) << "1";
    // An unreadable ShowPorts keeps its current value, unlike PageEnabled, which becomes false
    // when unreadable or absent.
    QTest::newRow("ShowPorts yes keeps current")
        << QByteArray("[Server]\r\nShowPorts=yes\r\n") << "Server"
        << "ShowPorts" << qint64(1) << qint64(1) << "1";
    QTest::newRow("ShowPorts 0") << QByteArray("[Server]\r\nShowPorts=0\r\n") << "Server"
                                 << "ShowPorts" << qint64(1) << qint64(0) << "0";
    QTest::newRow("lower-case section and key")
        << QByteArray("[client]\nborderwidth=7\n") << "Client"
        << "BorderWidth" << qint64(4) << qint64(7) << "7";
    QTest::newRow("upper-case section and key")
        << QByteArray("[SERVER]\nWINDOWHEIGHT=300\n") << "Server"
        << "WindowHeight" << qint64(450) << qint64(300) << "300";
    // The view options are read only from section Server.
    QTest::newRow("ShowWrite in Client ignored")
        << QByteArray("[Client]\r\nShowWrite=1\r\n") << "Server"
        << "ShowWrite" << qint64(0) << qint64(0) << "0";
    QTest::newRow("ShowWrite") << QByteArray("[Server]\r\nShowWrite=1\r\n") << "Server"
                               << "ShowWrite" << qint64(0) << qint64(1) << "1";
    QTest::newRow("Show_Read in hex") << QByteArray("[Server]\r\nShow_Read=$1\r\n") << "Server"
                                      << "Show_Read" << qint64(0) << qint64(1) << "1";
    QTest::newRow("unreadable PageEnabled is false")
        << QByteArray("[Server]\r\nPageEnabled=on\r\n") << "Server"
        << "PageEnabled" << qint64(1) << qint64(0) << "0";
    QTest::newRow("absent PageEnabled is false") << QByteArray("[Server]\r\n") << "Server"
                                                 << "PageEnabled" << qint64(1) << qint64(0) << "0";
}

void SettingsTest::loadsValue()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, field);
    QFETCH(qint64, start);
    QFETCH(qint64, loaded);
    QFETCH(QString, written);
    QTemporaryDir dir;
    const QString path = dir.filePath("Chat.ini");
    writeBytes(path, file);
    // Section Server uses the server's column of the tables, and any other section uses the
    // client's.
    const int role = section == "Server" ? ServerRole : ClientRole;
    RoleSettingsTables settings;
    ServerViewOptions view;
    // The field gets its start value first, so a kept value can be told apart from a loaded one.
    setField(settings, view, role, field, start);

    loadSettingsFile(path, settings, view);
    QCOMPARE(fieldValue(settings, view, role, field), loaded);

    // Saving to a new file makes the written text come from the tables alone, not from a line
    // already in the source file.
    const QString fresh = dir.filePath("Fresh.ini");
    saveSettingsFile(fresh, settings, view);
    // The fallback text would show that the key was not written at all.
    QCOMPARE(ProfileFile(fresh).readString(section, field, "<absent>"), written);
}

void SettingsTest::saveThenLoadGivesSameValues()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Chat.ini");
    RoleSettingsTables saved;
    // Extremes of each type must survive the text round trip: a colour with the top bit set, the
    // largest and smallest qint32 and a negative width.
    saved.BorderColor[ClientRole] = 0x8000000F;
    saved.BorderColor[ServerRole] = 0x123456;
    saved.BorderWidth[ClientRole] = -3;
    saved.BorderWidth[ServerRole] = 2147483647;
    saved.WindowWidth[ClientRole] = qint32(-2147483647 - 1);
    saved.WindowHeight[ServerRole] = 1;
    saved.ShowPorts[ServerRole] = true;
    // The aggregate order is ShowWrite, Show_Read, PageEnabled, as the checks below read it.
    const ServerViewOptions savedView{true, false, true};
    saveSettingsFile(path, saved, savedView);

    RoleSettingsTables loaded;
    ServerViewOptions loadedView;
    loadSettingsFile(path, loaded, loadedView);
    QVERIFY(loaded == saved);
    QCOMPARE(loadedView.ShowWrite, true);
    QCOMPARE(loadedView.Show_Read, false);
    QCOMPARE(loadedView.PageEnabled, true);
}

void SettingsTest::saveKeepsUnknownLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Chat.ini");
    // The file mixes lines that the save must not touch with a lower-case [client] section holding
    // two known keys among others.
    writeBytes(path, "; chat settings\n"
                     "[Other]\n"
                     "Foo=bar\n"
                     "\n"
                     "[client]\n"
                     "BorderColor=123456\n"
                     "Extra=keep me\n"
                     "borderwidth = 9 \n"
                     "; comment inside\n"
                     "\n"
                     "[Tail]\n"
                     "ShowPorts=1\n");
    // Saving defaults reuses the matched [client] header, and its keys take the new values with
    // their spelling and blanks kept. The missing keys are added after the last key line, before
    // the comment, and [Tail] is left as it is. [Server] is added at the end with the file's LF
    // line ends.
    saveSettingsFile(path, RoleSettingsTables(), ServerViewOptions());
    QCOMPARE(readBytes(path), QByteArray("; chat settings\n"
                                         "[Other]\n"
                                         "Foo=bar\n"
                                         "\n"
                                         "[client]\n"
                                         "BorderColor=000000\n"
                                         "Extra=keep me\n"
                                         "borderwidth = 4 \n"
                                         "WindowWidth=600\n"
                                         "WindowHeight=450\n"
                                         "ShowPorts=0\n"
                                         "; comment inside\n"
                                         "\n"
                                         "[Tail]\n"
                                         "ShowPorts=1\n"
                                         "[Server]\n"
                                         "BorderColor=008000\n"
                                         "BorderWidth=4\n"
                                         "WindowWidth=600\n"
                                         "WindowHeight=450\n"
                                         "ShowPorts=0\n"
                                         "ShowWrite=0\n"
                                         "Show_Read=0\n"
                                         "PageEnabled=0\n"));
}

void SettingsTest::unwritableFileRaises_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("directoryInPlace");
    QTest::newRow("directory where the file should be") << "Chat.ini" << true;
    QTest::newRow("folder that does not exist") << "missing/Chat.ini" << false;
}

void SettingsTest::unwritableFileRaises()
{
    QFETCH(QString, name);
    QFETCH(bool, directoryInPlace);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // In one row a directory takes the file's name; in the other the parent folder is missing.
    if (directoryInPlace)
        QVERIFY(QDir(dir.path()).mkdir(name));
    // The folder's listing is kept, to show later that the failed save left nothing behind.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // The message stays empty if no ChatError is thrown, which fails the comparison below.
    QString message;
    try {
        saveSettingsFile(path, RoleSettingsTables(), ServerViewOptions());
    } catch (const ChatError &error) {
        message = error.message();
    }
    // The error names the path that could not be written.
    QCOMPARE(message, "Unable to write to " + path);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(QFileInfo(path).isDir(), directoryInPlace);
    // The directory standing in the file's place must also be left empty.
    if (directoryInPlace)
        QVERIFY(QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void SettingsTest::garbageLoads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qint32>("width");
    QTest::addColumn<quint32>("colour");
    // A part of the file that a save must keep as it is.
    QTest::addColumn<QByteArray>("kept");
    // Every byte value appears four times, nul and line ends included.
    QByteArray allBytes;
    for (int i = 0; i < 4 * 256; ++i)
        allBytes.append(char(i % 256));
    // Lines of 8 MiB and values of 5 MiB of digits must load and save like short ones.
    const QByteArray hugeLine(8 * 1024 * 1024, 'a');
    const QByteArray hugeDigits(5 * 1024 * 1024, '9');
    // Reading goes on past the binary bytes: BorderColor=abc loads as 0xABC, and the binary run
    // must survive the save.
    QTest::newRow("binary bytes") << allBytes + "\n[Client]\nBorderWidth=7\nBorderColor=abc\n"
                                  << 7 << 0xABCu << allBytes;
    QTest::newRow("binary bytes inside section")
        << "[Client]\nBorderWidth=5\n" + allBytes + "\nBorderColor=abc\n"
        << 5 << 0xABCu << allBytes;
    QTest::newRow("huge line before") << hugeLine + "\r\n[Client]\r\nBorderWidth=12\r\n"
                                      << 12 << 0u << hugeLine;
    // A header of any length is matched by its name, so this one is no Client section and the
    // width stays at its default of 4.
    QTest::newRow("huge section name") << "[" + hugeLine + "]\r\nBorderWidth=12\r\n"
                                       << 4 << 0u << "[" + hugeLine + "]\r\nBorderWidth=12\r\n";
    // A decimal too long for qint32 keeps the default width, and an unreadable colour gives black,
    // which equals the client default of 0. The unknown key's line must be kept.
    QTest::newRow("huge values") << "[Client]\nBorderWidth=" + hugeDigits +
                                        "\nBorderColor=" + hugeDigits + "\nOther=" + hugeDigits +
                                        "\n"
                                 << 4 << 0u << "Other=" + hugeDigits + "\n";
    // 2147483648 is one past the largest qint32 and nine hex digits are too many, so both values
    // fall back; only the header line is checked to stay.
    QTest::newRow("huge numbers")
        << QByteArray("[Client]\nBorderWidth=2147483648\nBorderColor=FFFFFFFFF\n") << 4 << 0u
        << QByteArray("[Client]\n");
    // Without its close this is no header, so the width line lies before any section and is
    // ignored.
    QTest::newRow("header without close") << QByteArray("[Client\nBorderWidth=5\n") << 4 << 0u
                                          << QByteArray("[Client\nBorderWidth=5\n");
    // Lines without an equals sign are skipped, and the lines = and == have an empty key, so only
    // the last line sets the width.
    QTest::newRow("lines without equals")
        << QByteArray("[Client]\nBorderWidth\n=\n==\nBorderWidth=6\n") << 6 << 0u
        << QByteArray("[Client]\nBorderWidth\n=\n==\n");
    // Files of nothing but line ends must load as defaults and keep all of those line ends through
    // a save.
    QTest::newRow("carriage returns only")
        << QByteArray(100000, '\r') << 4 << 0u << QByteArray(100000, '\r');
    QTest::newRow("line feeds only")
        << QByteArray(100000, '\n') << 4 << 0u << QByteArray(100000, '\n');
}

void SettingsTest::garbageLoads()
{
    QFETCH(QByteArray, file);
    QFETCH(qint32, width);
    QFETCH(quint32, colour);
    QFETCH(QByteArray, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath("Chat.ini");
    writeBytes(path, file);
    RoleSettingsTables settings;
    ServerViewOptions view;
    loadSettingsFile(path, settings, view);
    QCOMPARE(settings.BorderWidth[ClientRole], width);
    QCOMPARE(settings.BorderColor[ClientRole], colour);

    saveSettingsFile(path, settings, view);
    // The save rewrites only its own keys, so the listed part must still be in the file byte for
    // byte.
    QVERIFY(readBytes(path).contains(kept));
    RoleSettingsTables reloaded;
    loadSettingsFile(path, reloaded, view);
    // Loading the saved file gives the same tables again.
    QVERIFY(reloaded == settings);
}

void SettingsTest::emptyPathTouchesNothing()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The folder becomes the working directory, so a Chat.ini lies there to be read or written if
    // an empty path were taken as a relative name.
    QVERIFY(QDir::setCurrent(dir.path()));
    writeBytes("Chat.ini", "[Client]\r\nBorderWidth=9\r\n");
    RoleSettingsTables settings;
    ServerViewOptions view;
    loadSettingsFile(QString(), settings, view);
    saveSettingsFile(QString(), settings, view);
    // The working directory is restored before the checks, since a failing QCOMPARE returns at
    // once and would leave it changed.
    QDir::setCurrent(previous);
    // The width keeps its default of 4, so the file's 9 was not read.
    QCOMPARE(settings.BorderWidth[ClientRole], 4);
    // The file must be unchanged and nothing else created beside it.
    QCOMPARE(readBytes(dir.filePath("Chat.ini")), QByteArray("[Client]\r\nBorderWidth=9\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"Chat.ini"});
}

void SettingsTest::limitPerAddressIsReadNeverWritten_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("limit");
    // 40 is the default passed in. 0 means no limit. Negative or unreadable values, and a value in
    // section Client, fall back to the default. Key and section match in any letter case, and hex
    // follows tryParseInteger.
    QTest::newRow("absent: the default") << QByteArray("[Server]\nShowPorts=1\n") << 40;
    QTest::newRow("a terminal-server lab")
        << QByteArray("[Server]\nMaxClientsPerAddress=60\n") << 60;
    QTest::newRow("0: no limit") << QByteArray("[server]\nmaxclientsperaddress = 0\n") << 0;
    QTest::newRow("hexadecimal") << QByteArray("[Server]\nMaxClientsPerAddress=$10\n") << 16;
    QTest::newRow("negative: the default")
        << QByteArray("[Server]\nMaxClientsPerAddress=-1\n") << 40;
    QTest::newRow("not a number: the default")
        << QByteArray("[Server]\nMaxClientsPerAddress=many\n") << 40;
    QTest::newRow("in the client's section: ignored")
        << QByteArray("[Client]\nMaxClientsPerAddress=3\n") << 40;
}

void SettingsTest::limitPerAddressIsReadNeverWritten()
{
    QFETCH(QByteArray, file);
    QFETCH(int, limit);
    QTemporaryDir dir;
    const QString path = dir.filePath("Chat.ini");
    writeBytes(path, file);
    QCOMPARE(loadMaxClientsPerAddress(path, DefaultMaxClientsPerAddress), limit);
    // The save keeps the line as the teacher wrote it and adds none.
    saveSettingsFile(path, RoleSettingsTables(), ServerViewOptions());
    const QByteArray saved = readBytes(path);
    // Both spellings are counted, so the save may neither add the key nor drop the one the file
    // had.
    QCOMPARE(saved.count("MaxClientsPerAddress") + saved.count("maxclientsperaddress"),
             file.count("MaxClientsPerAddress") + file.count("maxclientsperaddress"));
    // The limit must read the same after the save.
    QCOMPARE(loadMaxClientsPerAddress(path, DefaultMaxClientsPerAddress), limit);
    // An empty path gives back the default that was passed in.
    QCOMPARE(loadMaxClientsPerAddress(QString(), 7), 7);
}

void SettingsTest::webPortIsReadNeverWritten_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("port");
    // Ports from 0 to 65535 are taken. Anything beyond that, a negative or unreadable value, or a
    // port given in section Client falls back to 8080.
    QTest::newRow("absent: the default") << QByteArray("[Server]\nShowPorts=1\n") << 8080;
    QTest::newRow("another port") << QByteArray("[Server]\nWebPort=8000\n") << 8000;
    QTest::newRow("0: no page") << QByteArray("[server]\nwebport = 0\n") << 0;
    QTest::newRow("highest port") << QByteArray("[Server]\nWebPort=65535\n") << 65535;
    QTest::newRow("beyond the ports: the default")
        << QByteArray("[Server]\nWebPort=65536\n") << 8080;
    QTest::newRow("negative: the default") << QByteArray("[Server]\nWebPort=-80\n") << 8080;
    QTest::newRow("not a number: the default") << QByteArray("[Server]\nWebPort=http\n") << 8080;
    QTest::newRow("in the client's section: ignored")
        << QByteArray("[Client]\nWebPort=81\n") << 8080;
}

void SettingsTest::webPortIsReadNeverWritten()
{
    QFETCH(QByteArray, file);
    QFETCH(int, port);
    QTemporaryDir dir;
    const QString path = dir.filePath("Chat.ini");
    writeBytes(path, file);
    QCOMPARE(int(loadWebPort(path, DefaultWebPort)), port);
    saveSettingsFile(path, RoleSettingsTables(), ServerViewOptions());
    const QByteArray saved = readBytes(path);
    // As with the limit, the save must neither add nor drop the port key in either spelling.
    QCOMPARE(saved.count("WebPort") + saved.count("webport"),
             file.count("WebPort") + file.count("webport"));
    // An empty path gives back the default that was passed in.
    QCOMPARE(int(loadWebPort(QString(), 7)), 7);
}

// Only files and text are used, so the QCoreApplication from QTEST_GUILESS_MAIN is enough.
QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
