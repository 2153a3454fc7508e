// The compact line store behind every log: what goes in comes out, whatever
// the line lengths, chunk boundaries and group boundaries.

#include <QtTest>

#include <numeric>

#include "platform/LineStore.h"

class LineStoreTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QList<int>>("lengths");
        QTest::newRow("empty lines") << QList<int>{0, 0, 0};
        QTest::newRow("short") << QList<int>{1, 15, 13};
        QTest::newRow("length byte limits") << QList<int>{252, 253, 254, 255, 256, 0, 5};
        QTest::newRow("long lines in groups") << QList<int>{3, 70000, 1, 300, 2, 4096, 7};
        QTest::newRow("across a chunk") << QList<int>{1048570, 20, 1048576, 3};
    }
    void roundTrip()
    {
        QFETCH(QList<int>, lengths);
        LineStore store;
        QList<QByteArray> lines;
        int n = 0;
        const int total = std::accumulate(lengths.begin(), lengths.end(), 0);
        const int reps = total > 100000 ? 3 : 40; // several groups of 32 lines, or several chunks
        for (int rep = 0; rep < reps; ++rep)
            for (int len : lengths) {
                QByteArray line(len, Qt::Uninitialized);
                for (int i = 0; i < len; ++i)
                    line[i] = char(0x20 + (i * 7 + n) % 95);
                ++n;
                lines.append(line);
                store.append(line);
            }
        QCOMPARE(store.count(), lines.size());
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(store.bytes(i), lines[i]);
        QCOMPARE(store.maxLength(), *std::max_element(lengths.begin(), lengths.end()));
    }

    void latin1Bytes()
    {
        LineStore store;
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        store.append(all);
        QCOMPARE(store.bytes(0), all);
        QCOMPARE(store.text(0).toLatin1(), all);
    }

    void timeStamps()
    {
        LineStore store;
        store.append(QByteArray("before"));
        store.appendTimeStamp(14 * 3600000 + 3 * 60000 + 27 * 1000 + 5);
        store.append(QByteArray("after"));
        store.appendTimeStamp(0);
        store.appendTimeStamp(86399999);
        QCOMPARE(store.texts(), (QStringList{"before", "14:03:27.005", "after", "00:00:00.000", "23:59:59.999"}));
        QCOMPARE(store.maxLength(), 12);
    }

    void clearStartsAfresh()
    {
        LineStore store;
        for (int i = 0; i < 100; ++i)
            store.append(QByteArray::number(i));
        store.clear();
        QVERIFY(store.isEmpty());
        QCOMPARE(store.maxLength(), 0);
        store.append(QByteArray("x"));
        QCOMPARE(store.texts(), QStringList{"x"});
    }
};

QTEST_APPLESS_MAIN(LineStoreTest)
#include "test_line_store.moc"
