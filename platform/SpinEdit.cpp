#include "platform/SpinEdit.h"

#include <QEvent>
#include <QLineEdit>

SpinEdit::SpinEdit(QWidget* parent, int minimum, int maximum, int value) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setValue(value);
    setSingleStep(1);
    setWrapping(false);
    setKeyboardTracking(false);
    setTypeable(false);
    lineEdit()->installEventFilter(this);
    connect(this, &QSpinBox::valueChanged, this, &SpinEdit::changed);
}

void SpinEdit::setTypeable(bool typeable)
{
    // A read-only edit part refuses typing and pasting; the spin box itself still steps.
    lineEdit()->setReadOnly(!typeable);
    if (!typeable)
        lineEdit()->setCursor(Qt::ArrowCursor);
    else
        lineEdit()->unsetCursor();
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress)
        Q_EMIT clicked();
    return QSpinBox::eventFilter(watched, event);
}
