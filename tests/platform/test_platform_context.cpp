// The program's state without a control lives in a context: a context made
// inside another starts with what the outer one holds (the dialog seam,
// virtual ports, the port list's source), and what it changes is gone when it
// ends.

#include <QtTest>

#include "FakeUi.h"
#include "platform/PlatformContext.h"
#include "platform/PortInventory.h"
#include "platform/TComPortN.h"
#include "platform/UiSeam.h"

namespace {
QList<PortRecord> onePort()
{
    PortRecord r;
    r.portName = QStringLiteral("ttyTEST0");
    r.systemPath = QStringLiteral("/dev/ttyTEST0");
    return {r};
}
} // namespace

class PlatformContextTest : public QObject {
    Q_OBJECT
private slots:
    void stateEndsWithItsContext()
    {
        FakeUi outerUi;
        PlatformContext outer;
        setUi(&outerUi);
        TComPortN::registerVirtualPort(QStringLiteral("outer"), {});
        {
            PlatformContext inner;
            QVERIFY(&PlatformContext::current() == &inner);
            QCOMPARE(TComPortN::virtualPortNames(), QStringList{"outer"});
            QVERIFY(&ui() == &outerUi);
            FakeUi innerUi;
            setUi(&innerUi);
            TComPortN::registerVirtualPort(QStringLiteral("inner"), {});
            portinventory::setSource(onePort);
            QCOMPARE(portinventory::systemPorts().size(), 1);
            QCOMPARE(TComPortN::virtualPortNames(), (QStringList{"inner", "outer"}));
            ui().errorBox(QStringLiteral("c"), QStringLiteral("t"));
            QCOMPARE(innerUi.errors.size(), 1);
        }
        QVERIFY(&PlatformContext::current() == &outer);
        QCOMPARE(TComPortN::virtualPortNames(), QStringList{"outer"});
        QVERIFY(&ui() == &outerUi);
        QVERIFY(!PlatformContext::current().portSource);
    }
};

QTEST_MAIN(PlatformContextTest)
#include "test_platform_context.moc"
