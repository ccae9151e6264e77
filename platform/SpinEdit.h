// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QSpinBox>

/// A spin edit: an integer field with spin buttons, stepping by 1 (Page Up, Page Down and the
/// wheel with any modifier too) and clamped to its range without wrapping. changed() fires
/// whenever the shown number changes, by the user or the program, and never when it is set to
/// the number it already shows; clicked() fires when the left button goes down on the edit part.
/// Unless made typeable, the number can only be stepped (spin buttons, Up and Down keys), never
/// typed or pasted. A typeable one takes any whole number while it is being typed, reads a text
/// that is not a whole number as its minimum, and brings the number into range when the typing
/// ends (Enter, or the focus leaves). GUI thread only.
class SpinEdit : public QSpinBox
{
    Q_OBJECT

public:
    SpinEdit(QWidget* parent, int minimum, int maximum, int value);

    void setTypeable(bool typeable);
    bool typeable() const { return m_typeable; }

    /// The number the field shows as it reads now: while a number is being typed, that number
    /// even outside the range; the minimum for a text that is not a whole number.
    int shownNumber() const;

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

Q_SIGNALS:
    void changed();
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int numberOf(const QString& text) const;
    void noteShownNumber();

    bool m_typeable = false;
    int m_shown = 0;
};
