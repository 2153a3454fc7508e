#include "platform/TLogView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

#include "platform/Files.h"

namespace {
constexpr int kFrameMs = 16;
}

TLogModel::TLogModel(QObject *parent) : QAbstractListModel(parent)
{
    frame_.setSingleShot(true);
    frame_.setInterval(kFrameMs);
    connect(&frame_, &QTimer::timeout, this, &TLogModel::publish);
}

int TLogModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : shown_; }

QVariant TLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= shown_)
        return {};
    if (role == Qt::DisplayRole)
        return store_.text(index.row());
    if (role == Qt::SizeHintRole) // uniform rows: the widest line sets the scroll width
        return QSize(store_.maxLength() * charWidth_ + 2 * charWidth_, rowHeight_);
    return {};
}

void TLogModel::appendLine(const QByteArray &latin1)
{
    store_.append(latin1);
    if (!frame_.isActive())
        frame_.start();
}

void TLogModel::clear()
{
    frame_.stop();
    beginResetModel();
    store_.clear();
    shown_ = 0;
    endResetModel();
}

void TLogModel::publish()
{
    frame_.stop();
    const int total = store_.count();
    if (total == shown_)
        return;
    beginInsertRows({}, shown_, total - 1);
    shown_ = total;
    endInsertRows();
    emit published();
}

TLogView::TLogView(const QString &name, QWidget *parent) : QListView(parent), model_(new TLogModel(this))
{
    setObjectName(name);
    setModel(model_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    updateMetrics();
    connect(model_, &TLogModel::published, this, [this] { scrollToBottom(); });
}

void TLogView::updateMetrics()
{
    const QFontMetrics fm(font());
    model_->setCharWidth(qMax(1, fm.horizontalAdvance(QLatin1Char('M'))));
    model_->setRowHeight(fm.height() + 2);
}

void TLogView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateMetrics();
    QListView::changeEvent(event);
}

void TLogView::saveToFile(const QString &path) const { saveLines(model_->store(), path); }

QString TLogView::selectedText() const
{
    QModelIndexList rows = selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList out;
    for (const QModelIndex &row : rows)
        out.append(model_->store().text(row.row()));
    return out.join(QLatin1Char('\n'));
}

void TLogView::copySelection() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TLogView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    QListView::keyPressEvent(event);
}

void TLogView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Kopieren"), this, [this] { copySelection(); });
    menu.addAction(QStringLiteral("Alles markieren"), this, [this] { selectAll(); });
    menu.exec(event->globalPos());
}

void saveLines(const LineStore &store, const QString &path)
{
    TWriteFile file(path);
    for (int i = 0; i < store.count(); ++i)
        file.writeLine(store.bytes(i));
    file.close();
}
