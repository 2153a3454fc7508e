// SPDX-License-Identifier: MIT
// The Telnet bytes of a network port: every byte value passes both ways (IAC
// doubled out, undone in), the negotiation accepts what the line needs and
// refuses the rest without answering a refusal twice, the server's com-port
// answers are taken out of the stream, and a sequence cut anywhere between
// two reads decodes as a whole one.

#include <QtTest>

#include "serial/TelnetCodec.h"

namespace {
using C = TelnetCodec;
// Takes ints so that values above 127 can be written plainly. Each must lie in 0 to 255, since the
// cast to char keeps only the low byte. Appending one at a time also keeps zero bytes, where a C
// string would end.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}
QByteArray allValues()
{
    QByteArray out;
    for (int v = 0; v < 256; ++v)
        out.append(char(v));
    return out;
}
// The answers as text, to compare in one go: "command=hex value;" each.
QString answersText(const QVector<C::Answer> &answers)
{
    // No answers give an empty string. The order and number of answers show in the text, so a
    // repeated, missing or swapped one fails the comparison.
    QString text;
    for (const C::Answer &a : answers)
        text += QStringLiteral("%1=%2;").arg(a.command).arg(QString::fromLatin1(a.value.toHex()));
    return text;
}
// What one run gave: the data joined over all pieces, and the codec's replies and com-port answers
// as they stand after the last piece.
struct Decoded {
    QByteArray data;
    QByteArray out;
    QString answers;
};
// Feeds input in pieces of `piece` bytes (0: at once), decoding in place as a
// socket reader does.
Decoded decodeInPieces(C &codec, const QByteArray &input, int piece)
{
    Decoded d;
    // The step must stay positive for the loop to advance. Empty input runs no pass, so the codec
    // is then never called.
    const int step = piece > 0 ? piece : qMax(1, int(input.size()));
    for (int at = 0; at < input.size(); at += step) {
        // Writing through data() detaches the chunk where it still shares its bytes with input, so
        // the caller's array stays as it was.
        QByteArray chunk = input.mid(at, step);
        int n = 0;
        codec.decode(chunk.constData(), int(chunk.size()), chunk.data(), n);
        // Only the first n bytes are data; the rest of the chunk is left over from the longer
        // input. A piece holding nothing but command bytes adds nothing.
        d.data += chunk.left(n);
    }
    // Read once after the last piece, so the codec has to collect replies and answers over all its
    // decode calls.
    d.out = codec.out();
    d.answers = answersText(codec.answers());
    return d;
}
} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus "_data", so the two
// names must match, as must the column names and the QFETCH variables.
class TelnetCodecTest : public QObject {
    Q_OBJECT
private slots:
    void escapeDoublesIacOnly_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("plain") << QByteArray("HELP\r") << QByteArray("HELP\r");
        QTest::newRow("one IAC") << bytes({'a', 255, 'b'}) << bytes({'a', 255, 255, 'b'});
        QTest::newRow("IAC at both ends") << bytes({255, 0, 255}) << bytes({255, 255, 0, 255, 255});
        QTest::newRow("IAC run") << bytes({255, 255}) << bytes({255, 255, 255, 255});
        QTest::newRow("telnet command bytes are data") << bytes({250, 240, 254}) << bytes({250, 240, 254});
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void escapeDoublesIacOnly()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QByteArray got("x");
        C::escape(in.constData(), int(in.size()), got);
        QCOMPARE(got, QByteArray("x") + out); // appended, what was there kept
    }

    // Every value escaped and decoded again is itself, read at once or cut
    // at any place (between an IAC and its double too).
    void everyByteValueRoundTrips_data()
    {
        QTest::addColumn<int>("piece");
        for (int piece : {0, 1, 2, 3, 7, 255})
            QTest::newRow(qPrintable(QStringLiteral("pieces of %1").arg(piece))) << piece;
    }
    void everyByteValueRoundTrips()
    {
        QFETCH(int, piece);
        QByteArray wire;
        const QByteArray values = allValues() + allValues(); // an IAC at the end of a run too
        // The wire is 514 bytes long, with the doubled IACs at 255/256 and 512/513. Pieces of 2
        // cut the first pair, at 256; pieces of 3 cut the second, at 513; pieces of 1 cut both.
        C::escape(values.constData(), int(values.size()), wire);
        C codec;
        const Decoded d = decodeInPieces(codec, wire, piece);
        QCOMPARE(d.data, values);
        // An escaped 255 must not be taken for the start of a command, so pure data causes neither
        // a reply nor an answer.
        QVERIFY(d.out.isEmpty());
        QVERIFY(d.answers.isEmpty());
    }

    void decodeTakesTheServersBytesApart_data()
    {
        // Whether greeting() runs before the input. It decides if a DO or WILL from the server
        // confirms our request or is a new one.
        QTest::addColumn<bool>("greeted");
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("answers");
        // Negotiation.
        QTest::newRow("DO BINARY after our WILL: agreed, no answer")
            << true << bytes({255, 253, 0, 255, 251, 0}) << QByteArray() << QByteArray() << QString();
        // In these triples 251 is WILL, 252 WONT, 253 DO and 254 DONT, followed by the option.
        // Without a greeting the DO is a request, so it needs a reply.
        QTest::newRow("DO BINARY unasked: WILL")
            << false << bytes({255, 253, 0}) << QByteArray() << bytes({255, 251, 0}) << QString();
        QTest::newRow("WILL SGA unasked: DO")
            << false << bytes({255, 251, 3}) << QByteArray() << bytes({255, 253, 3}) << QString();
        QTest::newRow("WILL ECHO refused") << true << bytes({255, 251, 1}) << QByteArray() << bytes({255, 254, 1})
                                           << QString();
        QTest::newRow("DO TERMINAL-TYPE refused")
            << true << bytes({255, 253, 24}) << QByteArray() << bytes({255, 252, 24}) << QString();
        // The option has a direction: the greeting offers it from our side, so a DO 44 is
        // agreement, while the server's own WILL 44 gets a DONT.
        QTest::newRow("server offers COM-PORT itself: refused")
            << true << bytes({255, 251, 44}) << QByteArray() << bytes({255, 254, 44}) << QString();
        // Both options are off already, so nothing changes; replying to such messages could keep
        // both ends answering each other.
        QTest::newRow("DONT on a refused option: no answer")
            << true << bytes({255, 254, 24, 255, 252, 1}) << QByteArray() << QByteArray() << QString();
        // The DO confirms our WILL silently, the first DONT switches the option off and gets the
        // WONT, and the second finds it off and gets nothing.
        QTest::newRow("DONT BINARY after agreeing: WONT once")
            << true << bytes({255, 253, 0, 255, 254, 0, 255, 254, 0}) << QByteArray() << bytes({255, 252, 0})
            << QString();
        // Com-port answers.
        QTest::newRow("baud rate answer")
            << true << bytes({255, 250, 44, 101, 0, 1, 0xC2, 0, 255, 240}) << QByteArray() << QByteArray()
            << QStringLiteral("1=0001c200;");
        // The four 255s after the two zeros are two escaped value bytes; the fifth is a real IAC
        // that ends the value with 240.
        QTest::newRow("IAC inside a value undone")
            << true << bytes({255, 250, 44, 101, 0, 0, 255, 255, 255, 255, 255, 240}) << QByteArray()
            << QByteArray() << QStringLiteral("1=0000ffff;");
        // Answers carry the command number plus 100, so 106 is reported as 6 and 107 as 7, in the
        // order received.
        QTest::newRow("line and modem state notices")
            << true << bytes({255, 250, 44, 106, 0x60, 255, 240, 255, 250, 44, 107, 0x30, 255, 240})
            << QByteArray() << QByteArray() << QStringLiteral("6=60;7=30;");
        QTest::newRow("a client command echoed is no answer")
            << true << bytes({255, 250, 44, 1, 0, 0, 0, 0, 255, 240}) << QByteArray() << QByteArray() << QString();
        // The trailing 'x' shows that the decoder is back to plain data after the skipped block.
        QTest::newRow("another option's subnegotiation ignored")
            << true << bytes({255, 250, 24, 1, 255, 240, 'x'}) << QByteArray("x") << QByteArray() << QString();
        // Data between commands.
        QTest::newRow("data around NOP, GA and negotiation")
            << true << bytes({'a', 255, 241, 'b', 255, 249, 'c', 255, 253, 3, 'd'}) << QByteArray("abcd")
            << QByteArray() << QString();
        QTest::newRow("data around an answer")
            << true << bytes({'O', 'K', 255, 250, 44, 102, 8, 255, 240, '\r'}) << QByteArray("OK\r")
            << QByteArray() << QStringLiteral("2=08;");
    }
    void decodeTakesTheServersBytesApart()
    {
        QFETCH(bool, greeted);
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, out);
        QFETCH(QString, answers);
        for (int piece : {0, 1, 2}) { // at once, and cut at every place
            // A new codec for each size, because negotiated options and collected replies stay in
            // it. The greeting's own bytes are returned by greeting() and are not expected in
            // out().
            C codec;
            if (greeted)
                codec.greeting();
            const Decoded d = decodeInPieces(codec, in, piece);
            QCOMPARE(d.data, data);
            QCOMPARE(d.out, out);
            QCOMPARE(d.answers, answers);
        }
    }

    void greetingAsksForTheLinesOptions()
    {
        C codec;
        // BINARY (0) and SGA (3) are asked for in both directions, COM-PORT (44) only as our WILL.
        // The order is compared too.
        QCOMPARE(codec.greeting(),
                 bytes({255, 251, 0, 255, 251, 3, 255, 251, 44, 255, 253, 0, 255, 253, 3}));
        QVERIFY(!codec.comPortAccepted());
        int n = 0;
        QByteArray agree = bytes({255, 253, 44});
        codec.decode(agree.constData(), int(agree.size()), agree.data(), n);
        QVERIFY(codec.comPortAccepted());
        QVERIFY(!codec.comPortRefused());
        // A second codec, since the first has already been accepted. After the greeting, DONT 44
        // is the refusal of our offer.
        C refusing;
        refusing.greeting();
        QByteArray refuse = bytes({255, 254, 44});
        refusing.decode(refuse.constData(), int(refuse.size()), refuse.data(), n);
        QVERIFY(refusing.comPortRefused());
        QVERIFY(!refusing.comPortAccepted());
    }

    void commandsAreFramedAndEscaped_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("wire");
        // The rate goes out as four bytes, highest first: 115200 is 0x0001C200, hence 0, 1, 0xC2,
        // 0.
        QTest::newRow("baud 115200") << C::baudRate(115200) << bytes({255, 250, 44, 1, 0, 1, 0xC2, 0, 255, 240});
        // The value bytes 0, 255, 0, 255 have each 255 doubled, while the IACs of the frame stay
        // single. The last three 255s are thus one escaped byte and the closing IAC.
        QTest::newRow("baud with an IAC byte") << C::baudRate(0xFF00FF)
                                               << bytes({255, 250, 44, 1, 0, 255, 255, 0, 255, 255, 255, 240});
        QTest::newRow("data size 8") << C::command(C::kSetDataSize, 8) << bytes({255, 250, 44, 2, 8, 255, 240});
        QTest::newRow("DTR off") << C::command(C::kSetControl, C::kDtrOff) << bytes({255, 250, 44, 5, 9, 255, 240});
        QTest::newRow("purge both") << C::command(C::kPurgeData, C::kPurgeBoth)
                                    << bytes({255, 250, 44, 12, 3, 255, 240});
    }
    void commandsAreFramedAndEscaped()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, wire);
        QCOMPARE(command, wire);
    }

    void baudRateOfAnAnswer_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<quint32>("rate");
        // 1 * 65536 + 0xC2 * 256 = 115200. A 0xC2 read as a negative char would spoil the sum.
        QTest::newRow("115200") << bytes({0, 1, 0xC2, 0}) << quint32(115200);
        QTest::newRow("high byte") << bytes({0x80, 0, 0, 1}) << quint32(0x80000001u);
        QTest::newRow("too short") << bytes({1, 0xC2, 0}) << quint32(0);
        // Exactly four bytes make a rate. Other lengths give 0, even here, where the last four
        // would read as 115200.
        QTest::newRow("too long") << bytes({0, 0, 1, 0xC2, 0}) << quint32(0);
    }
    void baudRateOfAnAnswer()
    {
        QFETCH(QByteArray, value);
        QFETCH(quint32, rate);
        QCOMPARE(C::baudRateOf(value), rate);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TelnetCodecTest)
#include "test_telnet_codec.moc"
