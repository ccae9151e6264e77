#pragma once

#include <QSpinBox>

/// A spin edit: an integer field with spin buttons, stepping by 1 and clamped to its range.
/// changed() fires whenever the shown number changes, by the user or the program, and never when
/// it is set to the number it already shows; clicked() fires when the edit part is clicked.
/// Unless made typeable, the number can only be stepped (spin buttons, Up and Down keys), never
/// typed or pasted. GUI thread only.
class SpinEdit : public QSpinBox
{
    Q_OBJECT

public:
    SpinEdit(QWidget* parent, int minimum, int maximum, int value);

    void setTypeable(bool typeable);

Q_SIGNALS:
    void changed();
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
