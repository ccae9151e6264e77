// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/SpinEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

/// A whole number in the field's locale or in plain digits; empty for anything else. A lone
/// sign and an empty text are no number.
std::optional<qlonglong> wholeNumber(const QLocale& locale, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    qlonglong number = locale.toLongLong(trimmed, &ok);
    if (!ok)
        number = QLocale::c().toLongLong(trimmed, &ok);
    if (!ok)
        return std::nullopt;
    return number;
}

bool loneSign(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed == QLatin1String("+") || trimmed == QLatin1String("-");
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent, int minimum, int maximum, int value) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setValue(value);
    setSingleStep(1);
    setWrapping(false);
    setKeyboardTracking(false);
    setTypeable(false);
    m_shown = this->value();
    lineEdit()->installEventFilter(this);
    // The text changes first whenever the program sets a number, so each change is seen once.
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::noteShownNumber);
    connect(this, &QSpinBox::valueChanged, this, &SpinEdit::noteShownNumber);
}

void SpinEdit::setTypeable(bool typeable)
{
    m_typeable = typeable;
    // A read-only edit part refuses typing and pasting; the spin box itself still steps.
    lineEdit()->setReadOnly(!typeable);
    if (!typeable)
        lineEdit()->setCursor(Qt::ArrowCursor);
    else
        lineEdit()->unsetCursor();
}

int SpinEdit::shownNumber() const
{
    return m_typeable ? numberOf(lineEdit()->text()) : value();
}

int SpinEdit::numberOf(const QString& text) const
{
    const std::optional<qlonglong> number = wholeNumber(locale(), text);
    if (!number)
        return minimum();
    return static_cast<int>(std::clamp<qlonglong>(
        *number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QValidator::State SpinEdit::validate(QString& input, int& pos) const
{
    if (!m_typeable)
        return QSpinBox::validate(input, pos);
    if (loneSign(input))
        return QValidator::Intermediate;
    const std::optional<qlonglong> number = wholeNumber(locale(), input);
    if (!number)
        return QValidator::Invalid;
    // A number outside the range may stand while it is typed; fixup() brings it into range.
    return *number >= minimum() && *number <= maximum() ? QValidator::Acceptable
                                                        : QValidator::Intermediate;
}

void SpinEdit::fixup(QString& input) const
{
    if (!m_typeable) {
        QSpinBox::fixup(input);
        return;
    }
    input = textFromValue(std::clamp(numberOf(input), minimum(), maximum()));
}

void SpinEdit::noteShownNumber()
{
    const int shown = shownNumber();
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT changed();
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Only the left button clicks; a right press is for the context menu.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        Q_EMIT clicked();
    return QSpinBox::eventFilter(watched, event);
}

void SpinEdit::keyPressEvent(QKeyEvent* event)
{
    // Page Up and Page Down step by 1 like the arrow keys, not by ten steps.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        QKeyEvent step(event->type(), event->key() == Qt::Key_PageUp ? Qt::Key_Up : Qt::Key_Down,
            event->modifiers(), event->text(), event->isAutoRepeat(), event->count());
        QSpinBox::keyPressEvent(&step);
        event->setAccepted(step.isAccepted());
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void SpinEdit::wheelEvent(QWheelEvent* event)
{
    // The base class steps by ten with a modifier held; each notch is one step here.
    QWheelEvent plain(event->position(), event->globalPosition(), event->pixelDelta(),
        event->angleDelta(), event->buttons(), Qt::NoModifier, event->phase(), event->inverted(),
        event->source(), event->pointingDevice());
    QSpinBox::wheelEvent(&plain);
    event->setAccepted(plain.isAccepted());
}
