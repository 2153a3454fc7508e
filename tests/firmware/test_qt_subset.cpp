// SPDX-License-Identifier: MIT
// The Qt subset the chip's build uses (firmware/qt-subset/) against Qt
// itself: every operation the board's core uses gives the same result on
// the same input, for inputs chosen to reach the edges (empty, whitespace
// of every kind, NUL bytes, all 256 byte values, out-of-range positions,
// signs and overflow in numbers).
#include <QtTest>

#include <QMap>
#include <string>
#include <vector>

// The subset in its own namespace (KESTREL_QT_SUBSET_NAMESPACED, from the build).
#include "../../firmware/qt-subset/QByteArray"
#include "../../firmware/qt-subset/QMap"
#include "../../firmware/qt-subset/QtMath"

namespace kestrel_qt {
// Running out of memory inside the subset ends the whole test run with this message, since qFatal
// does not return to the caller.
void qBadAlloc() { qFatal("the Qt subset ran out of memory"); }
} // namespace kestrel_qt

namespace {
using Subset = kestrel_qt::QByteArray;

// Both kinds of byte array become std::string, so results from Qt and from the subset can be
// compared with ==. The size is passed along because a NUL byte inside the data would otherwise
// cut the text short.
std::string text(const QByteArray &a) { return std::string(a.constData(), size_t(a.size())); }
std::string text(const Subset &a) { return std::string(a.constData(), size_t(a.size())); }
// Serves the lists of both libraries: overload resolution picks the text() that fits the element
// type.
template <typename List> std::vector<std::string> texts(const List &list)
{
    std::vector<std::string> out;
    for (const auto &a : list)
        out.push_back(text(a));
    return out;
}

QByteArray allBytes()
{
    // Byte b ends up at index b. The counter is an int because a char could not reach 256 and the
    // loop would not end.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    return all;
}

// Inputs for the string operations.
const QList<QByteArray> &inputs()
{
    // Built once and handed out by reference. Entries with a NUL inside give their length, or the
    // array would stop at the NUL. The numbers stand on both sides of the limits: 2147483647 fits
    // an int and 2147483648 does not, and the same pair exists for 64 bits.
    static const QList<QByteArray> list = {
        QByteArray(), QByteArray(""), " ", "a", "A", "GPIO_RD_A00", "  gpio_in_pu_b01 ", "\t\n\v\f\r x \r\n",
        "a  b\t\tc\n", QByteArray("nul\0inside", 10), QByteArray("\0", 1), "//comment", "x // y",
        "VAR_INPUT", "END_AWL", "10 PRINT \"a, b\"; 1", "\"", "PA0", "PA10", "PA-0", "PA+1", "PI15", "ÄÖÜäöüß",
        "123", "-123", "+7", " 42 ", "4 2", "2147483647", "2147483648", "-2147483648", "-2147483649",
        "9223372036854775807", "9223372036854775808", "0x10", "12abc", QByteArray("12\0x", 4), "   ", allBytes()};
    return list;
}
} // namespace

class QtSubsetTest : public QObject {
    Q_OBJECT

    // Runs op on each input as a Qt and as a subset byte array; the results
    // must be equal.
    template <typename Op> void sameForEveryInput(Op op)
    {
        for (const QByteArray &input : inputs()) {
            // Pointer and size rather than a plain C string, so that NUL bytes reach the subset
            // too.
            const Subset subset(input.constData(), input.size());
            const auto expected = op(input);
            const auto got = op(subset);
            // The first input that differs ends this call but not the calling slot, which goes on
            // to its next check. Percent encoding keeps control bytes readable in the message.
            if (!(got == expected))
                QFAIL(qPrintable("differs for '" + input.toPercentEncoding() + "'"));
        }
    }

private slots:
    void copiesAndText()
    {
        sameForEveryInput([](const auto &a) { return text(a); });
        sameForEveryInput([](const auto &a) { return std::make_pair(a.size(), a.isEmpty()); });
        // trimmed() cuts whitespace at the ends; simplified() also folds inner runs into one
        // blank, so "a  b\t\tc\n" becomes "a b c".
        sameForEveryInput([](const auto &a) { return text(a.trimmed()); });
        sameForEveryInput([](const auto &a) { return text(a.simplified()); });
        sameForEveryInput([](const auto &a) { return text(a.toUpper()); });
        sameForEveryInput([](const auto &a) { return text(a.toLower()); });
        // Empty pieces count: "  gpio_in_pu_b01 " splits at blanks into "", "", "gpio_in_pu_b01"
        // and "".
        sameForEveryInput([](const auto &a) { return texts(a.split(' ')); });
        sameForEveryInput([](const auto &a) { return texts(a.split('\0')); });
    }

    void pieces()
    {
        // A negative position uses up part of the length: mid(-1, 2) gives just the first byte. A
        // negative length means up to the end. The longest input has 256 bytes, so 300 is past the
        // end of each one.
        for (const qsizetype pos : {-5, -1, 0, 1, 3, 10, 11, 300})
            for (const qsizetype len : {-3, -1, 0, 1, 2, 5, 100})
                sameForEveryInput([pos, len](const auto &a) { return text(a.mid(pos, len)); });
        for (const qsizetype n : {-2, 0, 1, 3, 10, 300}) {
            sameForEveryInput([n](const auto &a) { return text(a.mid(n)); });
            sameForEveryInput([n](const auto &a) { return text(a.left(n)); });
            sameForEveryInput([n](const auto &a) { return text(a.right(n)); });
            // Without the last argument a longer text stays whole; with true it is cut, so width 3
            // turns "GPIO_RD_A00" into "GPI".
            sameForEveryInput([n](const auto &a) { return text(a.rightJustified(n, '0')); });
            sameForEveryInput([n](const auto &a) { return text(a.rightJustified(n, ' ', true)); });
        }
    }

    void search()
    {
        // A negative start counts from the end, and -20 on a shorter text begins at 0.
        // "GPIO_RD_A00" has 11 bytes, so 11 is its end, where the empty needle still matches, and
        // 12 is beyond it.
        for (const qsizetype from : {-20, -1, 0, 1, 4, 11, 12, 300}) {
            for (const char ch : {'a', ' ', '"', '/', '\0', 'x'})
                sameForEveryInput([ch, from](const auto &a) { return a.indexOf(ch, from); });
            for (const char *needle : {"", "//", "a", "x // y", "PRINT", "\"", "AT"})
                sameForEveryInput([needle, from](const auto &a) { return a.indexOf(needle, from); });
        }
        // "x // y!" is one byte longer than the input "x // y", so a comparison must stop at the
        // end of the shorter text.
        for (const char *affix : {"", "G", "GPIO_", "1", "\r\n", "ÄÖ", "x // y!"}) {
            sameForEveryInput([affix](const auto &a) { return a.startsWith(affix); });
            sameForEveryInput([affix](const auto &a) { return a.endsWith(affix); });
            sameForEveryInput([affix](const auto &a) { return a.contains(affix); });
            sameForEveryInput([affix](const auto &a) { return a == affix; });
            sameForEveryInput([affix](const auto &a) { return a != affix; });
        }
        // A single '\0' is an ordinary byte here, unlike in the C string overloads above. Empty
        // inputs have no first or last byte to match.
        for (const char ch : {'a', '"', '\r', '\0'}) {
            sameForEveryInput([ch](const auto &a) { return a.startsWith(ch); });
            sameForEveryInput([ch](const auto &a) { return a.endsWith(ch); });
        }
    }

    void numbers()
    {
        sameForEveryInput([](const auto &a) {
            // ok starts as true so that a parse which forgets to clear it on failure is noticed.
            bool ok = true;
            const int value = a.toInt(&ok);
            return std::make_pair(value, ok);
        });
        // "2147483648" fails as an int above but is a valid value here.
        sameForEveryInput([](const auto &a) {
            bool ok = true;
            const qint64 value = a.toLongLong(&ok);
            return std::make_pair(value, ok);
        });
        // The smallest qint64 has no positive counterpart, so its digits cannot come from simply
        // negating it. Cast to int, the largest becomes -1 and the smallest 0.
        for (const qint64 n : {qint64(0), qint64(7), qint64(-7), qint64(4095), qint64(65535), qint64(2147483647),
                               std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}) {
            QCOMPARE(text(Subset::number(n)), text(QByteArray::number(n)));
            QCOMPARE(text(Subset::number(int(n))), text(QByteArray::number(int(n))));
        }
        // Exact halves, above all the negative ones, are where rounding rules part.
        for (const double d : {0.0, 0.49999, 0.5, 1.5, 2.5, -0.5, -1.5, 4094.6, -0.2})
            QCOMPARE(kestrel_qt::qRound(d), qRound(d));
        QCOMPARE(kestrel_qt::qBound(0, -3, 4095), qBound(0, -3, 4095));
        QCOMPARE(kestrel_qt::qBound(0, 5000, 4095), qBound(0, 5000, 4095));
        QCOMPARE(kestrel_qt::qSin(1.25), qSin(1.25));
    }

    // Joining, ordering, and the sharing of copies that change.
    void building()
    {
        for (const QByteArray &left : inputs())
            for (const QByteArray &right : {QByteArray(), QByteArray(" b"), QByteArray("\0z", 2), allBytes()}) {
                const Subset l(left.constData(), left.size()), r(right.constData(), right.size());
                QCOMPARE(text(l + r), text(left + right));
                QCOMPARE(text(l + right.constData()), text(left + right.constData()));
                QCOMPARE(text(right.constData() + l), text(right.constData() + left));
                QCOMPARE(text(l + 'c'), text(left + 'c'));
                QCOMPARE(text('c' + l), text('c' + left));
                QCOMPARE(l < r, left < right);
                QCOMPARE(l == r, left == right);
                Subset grown = l;
                QByteArray grownQt = left;
                grown += r;
                grownQt += right;
                grown += grown; // itself
                grownQt += grownQt;
                grown.append('!');
                grownQt.append('!');
                QCOMPARE(text(grown), text(grownQt));
                QCOMPARE(text(l), text(left)); // the copy that grew left the original alone
            }
        // Copies of an array with room to spare grow apart.
        sameForEveryInput([](const auto &input) {
            auto a = input;
            a.reserve(a.size() + 8);
            auto b = a;
            b.append('x');
            a.append('y');
            return std::make_pair(text(a), text(b));
        });
        Subset shared("abc");
        Subset copy = shared;
        copy[0] = 'X';
        QCOMPARE(text(shared), std::string("abc"));
        QCOMPARE(text(copy), std::string("Xbc"));
        Subset piece("0123456789");
        piece.append(piece.constData() + 2, 3); // a piece of itself
        QCOMPARE(text(piece), std::string("0123456789234"));
        piece.chop(4);
        piece.remove(1, 2);
        QCOMPARE(text(piece), std::string("0345678"));
        piece.truncate(2);
        QCOMPARE(text(piece), std::string("03"));
        piece.clear();
        QVERIFY(piece.isEmpty());
        QCOMPARE(std::string(piece.constData()), std::string());
    }

    void lists()
    {
        kestrel_qt::QList<int> subset{5, 1, 4};
        QList<int> qt{5, 1, 4};
        for (const int v : {9, 1, 7}) {
            subset << v;
            qt << v;
        }
        // The lists hold 5, 1, 4, 9, 1, 7 by now. The first 1 is at index 1; from 2 the next is at
        // 4; -2 also starts at 4.
        QCOMPARE(subset.indexOf(1), qt.indexOf(1));
        QCOMPARE(subset.indexOf(1, 2), qt.indexOf(1, 2));
        QCOMPARE(subset.indexOf(1, -2), qt.indexOf(1, -2));
        QCOMPARE(subset.indexOf(8), qt.indexOf(8));
        // Leaves 5 and 1. takeLast() takes the 1 and removeLast() the 5, so value(3) asks an empty
        // list and gets the default 0.
        subset.erase(subset.begin() + 2, subset.end());
        qt.erase(qt.begin() + 2, qt.end());
        QCOMPARE(subset.size(), qt.size());
        QCOMPARE(subset.takeLast(), qt.takeLast());
        subset.removeLast();
        qt.removeLast();
        QCOMPARE(subset.isEmpty(), qt.isEmpty());
        QCOMPARE(subset.value(3), qt.value(3));
    }

    // Keys in order (bytes as unsigned), insert replaces, value() with a
    // default, operator[] inserts, keys().
    void maps()
    {
        kestrel_qt::QMap<Subset, int> subset;
        QMap<QByteArray, int> qt;
        int i = 0;
        for (const QByteArray &key : inputs()) {
            // The null and the "" array are equal keys, so the second insert replaces value 1 with
            // 2 and adds no entry.
            subset.insert(Subset(key.constData(), key.size()), ++i);
            qt.insert(key, i);
        }
        subset.insert(Subset("a"), 99);
        qt.insert("a", 99);
        QCOMPARE(subset.size(), qt.size());
        QCOMPARE(texts(subset.keys()), texts(qt.keys()));
        auto s = subset.constBegin();
        // The two iterators advance together. The size check above has already returned on a
        // mismatch, so s does not run past its end.
        for (auto q = qt.constBegin(); q != qt.constEnd(); ++q, ++s) {
            QCOMPARE(text(s.key()), text(q.key()));
            QCOMPARE(*s, *q);
        }
        QCOMPARE(subset.value(Subset("nothing"), -1), qt.value("nothing", -1));
        // The first remove reports one entry gone, the second none.
        QCOMPARE(subset.remove(Subset("a")), qt.remove("a"));
        QCOMPARE(subset.remove(Subset("a")), qt.remove("a"));
        QCOMPARE(subset.contains(Subset("PA0")), qt.contains("PA0"));
        // The missing key is created with 0 before 5 is added.
        subset[Subset("new")] += 5;
        qt["new"] += 5;
        QCOMPARE(subset.value(Subset("new")), qt.value("new"));
        QVERIFY(subset.constFind(Subset("gone")) == subset.constEnd());
    }
};

QTEST_GUILESS_MAIN(QtSubsetTest)
#include "test_qt_subset.moc"
