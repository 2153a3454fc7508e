// SPDX-License-Identifier: MIT
// A part of the application context belongs to the thread that made it: a
// worker that asks for one (the clock, the frames, the reporter) stops the
// program with a message naming the part, instead of reading the
// user-interface thread's state behind its back.

#include <QtTest>

#include <thread>

#include "base/BaseContext.h"
#include "base/Clock.h"

namespace {
const char *const kChildMode = "KESTREL_CONTEXT_THREAD_CHILD";

// In the child: a worker asks for the clock of the context made here.
int askFromWorker()
{
    BaseContext context;
    std::thread worker([] { (void)Clock::current().nowMs(); });
    worker.join();
    return 0;
}
} // namespace

class ContextThreadTest : public QObject {
    Q_OBJECT
private slots:
    void theOwnThreadGetsItsPart()
    {
        BaseContext context;
        QVERIFY(&BaseContext::current() == &context);
        QVERIFY(BaseContext::find() == &context);
    }

    void aWorkerAskingStopsTheProgram()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildMode), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("BaseContext asked for from a thread that is not its own")),
                 qPrintable(err));
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kChildMode))
        return askFromWorker();
    QCoreApplication app(argc, argv);
    ContextThreadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_context_thread.moc"
