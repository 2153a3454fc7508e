// SPDX-License-Identifier: MIT
// What a restarted board is told again: learnt from the command lines that
// went out (pin modes, the averaging), with the ticked channels' enables.

#include <QtTest>

#include "terminal/BoardRestore.h"

using Ticked = std::array<bool, TerminalProtocol::kChannelCount>;
Q_DECLARE_METATYPE(Ticked)

namespace {
Ticked ticked(std::initializer_list<int> channels)
{
    Ticked t{};
    for (int c : channels)
        t[size_t(c)] = true;
    return t;
}
} // namespace

class BoardRestoreTest : public QObject {
    Q_OBJECT
private slots:
    void commands_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<Ticked>("ticked");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing set up") << QStringList{} << Ticked{} << QStringList{};
        QTest::newRow("ticked channels in index order")
            << QStringList{"ADC_IN_C05", "ADC_IN_A03"} << ticked({15, 3, 0})
            << QStringList{"ADC_IN_A00", "ADC_IN_A03", "ADC_IN_C05"};
        QTest::newRow("an enable sent but its box unticked is not repeated")
            << QStringList{"ADC_IN_A01"} << Ticked{} << QStringList{};
        QTest::newRow("modes, then the averaging, then the enables")
            << QStringList{"ADC_SET_MW_4", "GPIO_OUT_A05", "ADC_IN_B01", "GPIO_IN_PU_C13"} << ticked({9})
            << QStringList{"GPIO_OUT_A05", "GPIO_IN_PU_C13", "ADC_SET_MW_4", "ADC_IN_B01"};
        QTest::newRow("each pin's last mode, in the order the pins were first set")
            << QStringList{"GPIO_OUT_A05", "GPIO_IN_WO_D12", "GPIO_IN_PD_A05"} << Ticked{}
            << QStringList{"GPIO_IN_PD_A05", "GPIO_IN_WO_D12"};
        QTest::newRow("the last averaging") << QStringList{"ADC_SET_MW_4", "ADC_SET_MW_0"} << Ticked{}
                                            << QStringList{"ADC_SET_MW_0"};
        QTest::newRow("levels, reads and anything else are not state to restore")
            << QStringList{"GPIO_HI_A05", "GPIO_RD_A00", "ADC_RD_A00", "HELP", "GPIO_OUT_", "ADC_SET_MW_8"}
            << Ticked{} << QStringList{};
    }
    void commands()
    {
        QFETCH(QStringList, sent);
        QFETCH(Ticked, ticked);
        QFETCH(QStringList, expected);
        BoardRestore restore;
        for (const QString &line : sent)
            restore.sent(line);
        QCOMPARE(restore.commands(ticked), expected);
    }

    // Opened by hand, the port may lead to another board: what the earlier
    // one was told is not repeated (a pin mode could short a pin there).
    void forgetsAtAnOpenByHand()
    {
        BoardRestore restore;
        restore.sent(QStringLiteral("GPIO_OUT_A05"));
        restore.sent(QStringLiteral("ADC_SET_MW_3"));
        restore.forget();
        QCOMPARE(restore.commands(ticked({1})), QStringList{"ADC_IN_A01"});
        restore.sent(QStringLiteral("GPIO_IN_PU_B02"));
        QCOMPARE(restore.commands(Ticked{}), QStringList{"GPIO_IN_PU_B02"});
    }
};

QTEST_MAIN(BoardRestoreTest)
#include "test_board_restore.moc"
