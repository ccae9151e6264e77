// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pages/stopwatch/UnitSWLog.h"

#include "pages/stopwatch/StopwatchRules.h"
#include "platform/ErrorBoundary.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

namespace {

// A cell of 64 x 18 and the grid line after it.
constexpr int kColumnWidth = 65;
constexpr int kRowHeight = 19;
/// The header row's texts, in the user's language.
QString headerText(int column)
{
    switch (column) {
    case 0:
        return TFormSWLog::tr("Lap");
    case 1:
        return TFormSWLog::tr("Total");
    case 2:
        return TFormSWLog::tr("Laptime");
    default:
        return TFormSWLog::tr("Average");
    }
}

} // namespace

/// The lap log table as a model: its row 0 is the horizontal header, its rows from 1 on the
/// model's rows. The table has no signals, so the window calls refresh() before it shows; no lap
/// can be added while it shows. GUI thread only.
class LapLogModel final : public QAbstractTableModel
{
public:
    LapLogModel(const LapLogTable& table, QObject* parent)
        : QAbstractTableModel(parent), m_table(table), m_rows(table.rowCount() - 1)
    { }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : LapLogTable::kColumns;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int row = index.row() + 1;
        if (!index.isValid() || row >= m_table.rowCount())
            return {};
        if (role == Qt::DisplayRole)
            return m_table.cell(index.column(), row);
        // The lap numbers are a fixed column, shaded like the header.
        if (role == Qt::BackgroundRole && index.column() == 0)
            return QApplication::palette().button();
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return index.column() == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < LapLogTable::kColumns)
            return m_table.cell(section, 0);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    /// Takes the table's present rows and texts, keeping the view's selection and scroll
    /// position where the rows stay.
    void refresh()
    {
        const int rows = m_table.rowCount() - 1;
        if (rows > m_rows) {
            beginInsertRows({}, m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows({}, rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        }
        if (m_rows > 0)
            Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, LapLogTable::kColumns - 1));
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, LapLogTable::kColumns - 1);
    }

private:
    const LapLogTable& m_table;
    int m_rows;
};

LapLogGrid::LapLogGrid(QWidget* parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(kColumnWidth);
    header->setFixedHeight(kRowHeight);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_popupMenu = new QMenu(this);
    QAction* copy = m_popupMenu->addAction(tr("Copy"));
    connect(copy, &QAction::triggered, this, Guarded(this, &LapLogGrid::CopyToClipboard));
}

int LapLogGrid::RowCount() const
{
    return model() ? model()->rowCount() + 1 : 0;
}

QString LapLogGrid::Cell(int column, int row) const
{
    if (!model())
        return {};
    if (row == 0)
        return model()->headerData(column, Qt::Horizontal).toString();
    return model()->index(row - 1, column).data().toString();
}

QString LapLogGrid::ClipboardText() const
{
    QString text;
    for (int row = 0; row < RowCount(); ++row) {
        // Rows below the laps are empty: the lap number tells a lap row.
        if (row > 0 && Cell(0, row).isEmpty())
            continue;
        QStringList cells;
        for (int column = 0; column < LapLogTable::kColumns; ++column)
            cells << Cell(column, row);
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void LapLogGrid::CopyToClipboard()
{
    QApplication::clipboard()->setText(ClipboardText());
}

void LapLogGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        RunHandler([this] { CopyToClipboard(); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void LapLogGrid::contextMenuEvent(QContextMenuEvent* event)
{
    m_popupMenu->popup(event->globalPos());
    event->accept();
}

TFormSWLog::TFormSWLog(LapLogTable& lapLog, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_lapLog(lapLog)
{
    setObjectName(QStringLiteral("FormSWLog"));
    setWindowTitle(tr("Zelvane Stopwatch Lap Log"));
    setFixedSize(283, 186);
    // A window takes no font from its parent: the same face as the main window, by hand.
    if (mainWindow)
        setFont(mainWindow->font());

    SGLog = new LapLogGrid(this);
    SGLog->setObjectName(QStringLiteral("SGLog"));
    SGLog->setAccessibleName(tr("Lap log"));
    SGLog->setGeometry(1, 0, 281, 156);
    m_model = new LapLogModel(m_lapLog, this);
    SGLog->setModel(m_model);
    // The first cell that can be selected, as a fresh grid has it.
    SGLog->setCurrentIndex(m_model->index(0, 1));

    OKButton = new QPushButton(tr("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(1, 160, 281, 25);
    connect(OKButton, &QPushButton::clicked, this, Guarded(this, &TFormSWLog::OKButtonClick));
    setTabOrder(SGLog, OKButton);
}

TFormSWLog::~TFormSWLog() = default;

void TFormSWLog::setVisible(bool visible)
{
    // Placed before the window exists on the desktop, so the position is its frame's.
    if (visible && !isVisible())
        RunHandler([this] { FormShow(); });
    QDialog::setVisible(visible);
}

void TFormSWLog::FormShow()
{
    // Over the main window, slightly below and right of its corner, wherever it is now.
    if (QWidget* mainWindow = parentWidget())
        move(mainWindow->pos() + QPoint(8, 2));
    for (int column = 0; column < LapLogTable::kColumns; ++column)
        m_lapLog.setCell(column, 0, headerText(column));
    m_model->refresh();
}

void TFormSWLog::OKButtonClick()
{
    Close();
}

void TFormSWLog::Close()
{
    reject();
}
