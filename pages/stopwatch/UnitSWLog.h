// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QTableView>

class LapLogModel;
class LapLogTable;
class QMenu;
class QPushButton;

/// The lap log grid: the lap log table cell for cell, its first row fixed as the header and its
/// first column shaded as fixed, read-only. Ctrl+C and its right-button "Copy" put every lap row,
/// header first, on the clipboard as tab-separated lines. GUI thread only.
class LapLogGrid : public QTableView
{
    Q_OBJECT

public:
    explicit LapLogGrid(QWidget* parent);

    /// Rows as the grid shows them, the header row included.
    int RowCount() const;
    /// The text of a cell; row 0 is the header.
    QString Cell(int column, int row) const;

    /// The header row and every row that holds a lap, tab-separated, one line each.
    QString ClipboardText() const;
    void CopyToClipboard();

    QMenu* PopupMenu() const { return m_popupMenu; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QMenu* m_popupMenu = nullptr;
};

/// The lap log window: shows the stopwatch's lap log table modally over the main window, placed
/// at the main window's frame + (8, 2) on every show. It writes only the table's header row.
/// Created hidden when first needed, as the main window's child, and destroyed before it by the
/// Stopwatch page that owns it. GUI
/// thread only.
class TFormSWLog : public QDialog
{
    Q_OBJECT

public:
    TFormSWLog(LapLogTable& lapLog, QWidget* mainWindow);
    ~TFormSWLog() override;

    LapLogGrid* SGLog = nullptr;
    QPushButton* OKButton = nullptr;

    /// Runs each time the window is about to show, before the desktop maps it: places it and
    /// writes the header.
    void FormShow();
    void OKButtonClick();
    /// Ends the modal display with the result cancel; the rows stay in the table.
    void Close();

    void setVisible(bool visible) override;

private:
    LapLogTable& m_lapLog;
    LapLogModel* m_model = nullptr;
};
