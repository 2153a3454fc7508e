// SPDX-License-Identifier: MIT
#include "link/ScriptWindow.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/Errors.h"
#include "base/KError.h"
#include "link/LinkScriptPort.h"
#include "script/ScriptEngine.h"
#include "widgets/Handlers.h"
#include "widgets/Widgets.h"

namespace {
// One decimal with a point whatever the locale: 1260 ms gives "1.3 s".
QString seconds(qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 1) + QStringLiteral(" s"); }

QString outcomeText(ScriptOutcome outcome)
{
    switch (outcome) {
    case ScriptOutcome::Passed: return QStringLiteral("Alle Schritte bestanden");
    case ScriptOutcome::StepFailed: return QStringLiteral("Ein Schritt ist fehlgeschlagen");
    case ScriptOutcome::ScriptError: return QStringLiteral("Fehler im Skript");
    case ScriptOutcome::PortFailed: return QStringLiteral("Port verloren");
    case ScriptOutcome::TimedOut: return QStringLiteral("Zeit abgelaufen");
    case ScriptOutcome::Stopped: return QStringLiteral("Gestoppt");
    }
    return {};
}
} // namespace

// A run starts in Btn_ScriptRunClick(), which puts a new engine on port_. From then on the
// engine's signals fill the step list through showStep(), Timer_Script refreshes the time through
// showTime(), and ended() returns the window to idle. The engine is replaced at the next start,
// while port_ stays the same for the window's whole life.
ScriptWindow::ScriptWindow(SerialLink &link, QWidget *parent)
    : QWidget(parent, Qt::Window), port_(std::make_unique<LinkScriptPort>(link))
{
    setObjectName(QStringLiteral("ScriptWindow"));
    setWindowTitle(QStringLiteral("Skript"));
    ED_ScriptFile = named(new QLineEdit, "ED_ScriptFile");
    Btn_ScriptOpen = named(new QPushButton(QString::fromUtf8("Öffnen")), "Btn_ScriptOpen");
    Btn_ScriptRun = named(new QPushButton(QStringLiteral("Start")), "Btn_ScriptRun");
    Btn_ScriptStop = named(new QPushButton(QStringLiteral("Stopp")), "Btn_ScriptStop");
    Btn_ScriptStop->setEnabled(false);
    TV_ScriptSteps = named(new QTreeWidget, "TV_ScriptSteps");
    TV_ScriptSteps->setHeaderLabels({QStringLiteral("Schritt"), QStringLiteral("Zustand"), QStringLiteral("Zeit"),
                                     QStringLiteral("Grund")});
    TV_ScriptSteps->setRootIsDecorated(false);
    TV_ScriptSteps->header()->setStretchLastSection(true);
    LB_ScriptTime = named(new QLabel, "LB_ScriptTime");
    LB_ScriptTime->setTextFormat(Qt::PlainText);
    LB_ScriptResult = named(new QLabel, "LB_ScriptResult");
    LB_ScriptResult->setTextFormat(Qt::PlainText); // a script's words are data
    auto *grid = new QGridLayout;
    grid->addWidget(ED_ScriptFile, 0, 0, 1, 3);
    grid->addWidget(Btn_ScriptOpen, 0, 3);
    grid->addWidget(Btn_ScriptRun, 1, 2);
    grid->addWidget(Btn_ScriptStop, 1, 3);
    grid->addWidget(LB_ScriptTime, 1, 0);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(TV_ScriptSteps, 1);
    layout->addWidget(LB_ScriptResult);
    resize(560, 360);

    OpenDialog.DefaultExt = QStringLiteral(".lua");
    OpenDialog.Filter = QStringLiteral("Lua-Skripte (*.lua)|*.lua");
    onClick(Btn_ScriptOpen, [this] { Btn_ScriptOpenClick(); });
    onClick(Btn_ScriptRun, [this] { Btn_ScriptRunClick(); });
    onClick(Btn_ScriptStop, [this] { Btn_ScriptStopClick(); });
    // Return still works while the Start button is disabled, so Btn_ScriptRunClick() checks
    // running() itself.
    onReturn(ED_ScriptFile, [this] { Btn_ScriptRunClick(); });
    connect(&Timer_Script, &TPrecTimer::OnTimer, this, [this] { showTime(); });
}

ScriptWindow::~ScriptWindow()
{
    // Stopped while the labels and buttons still exist: should the engine report its end from
    // inside stop(), ended() can still write to them, because child widgets go only after this
    // body.
    if (engine_)
        engine_->stop(ScriptOutcome::Stopped, QStringLiteral("Fenster geschlossen"));
    // The port holds a plain pointer to the engine, so it is cleared before the engine is
    // destroyed with the members.
    port_->setEngine(nullptr);
}

// The port itself is the line consumer; the reference holds as long as this window does.
RxLineSink &ScriptWindow::lines() { return *port_; }

// engine_ outlives its run so that its results stay readable, hence a non-null pointer alone does
// not mean running.
bool ScriptWindow::running() const { return engine_ && engine_->running(); }

QString ScriptWindow::stateText(ScriptStep::State state)
{
    switch (state) {
    case ScriptStep::State::Waiting: return QStringLiteral("wartet");
    case ScriptStep::State::Running: return QString::fromUtf8("läuft");
    case ScriptStep::State::Passed: return QStringLiteral("bestanden");
    case ScriptStep::State::Failed: return QStringLiteral("fehlgeschlagen");
    }
    return {};
}

void ScriptWindow::Btn_ScriptOpenClick()
{
    OpenDialog.FileName = ED_ScriptFile->text();
    if (ui().runFileDialog(OpenDialog))
        ED_ScriptFile->setText(OpenDialog.FileName);
}

void ScriptWindow::Btn_ScriptRunClick()
{
    if (running())
        return;
    // Loaded into a local engine first: when loading fails, engine_ and the step list are still
    // those of the last run.
    auto engine = std::make_unique<ScriptEngine>(*port_);
    QString error;
    if (!engine->loadFile(ED_ScriptFile->text(), &error)) {
        LB_ScriptResult->setText(error);
        ::raise(QStringLiteral("Skript nicht gestartet"), error);
    }
    // release() comes first because the assignment below would otherwise delete the old engine on
    // the spot.
    if (engine_)
        engine_.release()->deleteLater(); // the last run's, which may have ended inside its own call
    engine_ = std::move(engine);
    engine_->setEventsWhileRunning(true);
    TV_ScriptSteps->clear();
    LB_ScriptResult->clear();
    // Each run has a new engine, so the signals are connected anew, and before start() so that the
    // first step is not missed.
    connect(engine_.get(), &ScriptEngine::stepStarted, this, &ScriptWindow::showStep);
    connect(engine_.get(), &ScriptEngine::stepEnded, this, &ScriptWindow::showStep);
    connect(engine_.get(), &ScriptEngine::runEnded, this, &ScriptWindow::ended);
    port_->setEngine(engine_.get());
    Btn_ScriptRun->setEnabled(false);
    Btn_ScriptStop->setEnabled(true);
    Timer_Script.setEnabled(true);
    // Last on purpose: a run that ends within start() reaches ended(), which resets the buttons,
    // the timer and the port. Setting those up afterwards would leave the window looking busy with
    // no script running.
    engine_->start();
}

void ScriptWindow::Btn_ScriptStopClick()
{
    if (running())
        engine_->stop(ScriptOutcome::Stopped, QStringLiteral("%1: gestoppt").arg(engine_->results().file));
}

// Serves both the start and the end of a step; the step's index is also its row, so the second
// call overwrites the first.
void ScriptWindow::showStep(int index)
{
    const ScriptStep &step = engine_->results().steps[size_t(index)];
    // Fills up to the row needed: index 2 on an empty list adds three rows, and rows 0 and 1 stay
    // blank until their own steps are shown.
    while (TV_ScriptSteps->topLevelItemCount() <= index)
        TV_ScriptSteps->addTopLevelItem(new QTreeWidgetItem);
    QTreeWidgetItem *item = TV_ScriptSteps->topLevelItem(index);
    item->setText(0, step.name);
    item->setText(1, stateText(step.state));
    // A running step has no final time yet, so its cell stays empty until the step ends.
    item->setText(2, step.state == ScriptStep::State::Running ? QString() : seconds(step.elapsedMs));
    item->setText(3, step.message);
    TV_ScriptSteps->scrollToItem(item);
}

void ScriptWindow::showTime()
{
    if (!engine_)
        return;
    LB_ScriptTime->setText(seconds(engine_->elapsedMs()));
    // The innermost running step: whether it waits or runs.
    const std::vector<ScriptStep> &steps = engine_->results().steps;
    // Searched from the end because an enclosing step comes before the steps inside it: with 0
    // running, 1 passed and 2 running, only row 2 is updated.
    for (int i = int(steps.size()) - 1; i >= 0; --i)
        if (steps[size_t(i)].state == ScriptStep::State::Running) {
            // The row may not exist yet, and topLevelItem() then returns null. "Waiting" is
            // written to the cell only; the step's own state remains Running.
            if (QTreeWidgetItem *item = TV_ScriptSteps->topLevelItem(i))
                item->setText(1, stateText(engine_->waiting() ? ScriptStep::State::Waiting : ScriptStep::State::Running));
            break;
        }
}

// Called through the engine's own signal, so the engine must not be deleted here; it is kept for
// its results until the next start replaces it.
void ScriptWindow::ended(ScriptOutcome outcome)
{
    port_->setEngine(nullptr);
    Timer_Script.setEnabled(false);
    // Called once more after the timer is off, as the time shown would otherwise be that of the
    // last tick.
    showTime();
    Btn_ScriptRun->setEnabled(true);
    Btn_ScriptStop->setEnabled(false);
    const ScriptResults &r = engine_->results();
    // A timeout with the error "x" reads "Zeit abgelaufen: x"; without an error the outcome stands
    // alone.
    LB_ScriptResult->setText(r.error.isEmpty() ? outcomeText(outcome) : outcomeText(outcome) + QStringLiteral(": ") + r.error);
}
