// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/UrlLabel.h"

#include "platform/ErrorBoundary.h"
#include "platform/ShellOpen.h"

#include <QAction>
#include <QBitmap>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

namespace {

// The cursor's two monochrome bitmaps, as X bitmap sources (hand_bits, hand_mask_bits): built in
// rather than read through an image reader, which would look over the image plugins first.
#include "cursors/hand-mask.xbm"
#include "cursors/hand.xbm"

const QColor kPurple(128, 0, 128);
const QColor kBlue(0, 0, 255);

/// Blank as a trim sees it: nothing but blanks and control characters.
bool IsBlank(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= u' '; });
}

} // namespace

QCursor HandCursor()
{
    // X bitmaps store the leftmost pixel of each byte in its lowest bit. Made once and kept to
    // the end: its pixmaps must not outlive the application object.
    static const QCursor* const hand = new QCursor(
        QBitmap::fromData(QSize(hand_width, hand_height), hand_bits, QImage::Format_MonoLSB),
        QBitmap::fromData(
            QSize(hand_mask_width, hand_mask_height), hand_mask_bits, QImage::Format_MonoLSB),
        hand_x_hot, hand_y_hot);
    return *hand;
}

TUrlLabel::TUrlLabel(QWidget* owner) : QLabel(owner), m_activeColor(kPurple)
{
    setTextFormat(Qt::PlainText);
    setCursor(HandCursor());
    setFontColor(kBlue);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);

    m_popupMenu = new QMenu(this);
    QAction* copy = m_popupMenu->addAction(tr("Copy"));
    connect(copy, &QAction::triggered, this, Guarded(this, &TUrlLabel::CopyClick));
}

TUrlLabel::~TUrlLabel() = default;

QColor TUrlLabel::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TUrlLabel::setFontColor(const QColor& colour)
{
    QPalette shades = palette();
    shades.setColor(QPalette::WindowText, colour);
    setPalette(shades);
}

void TUrlLabel::Click()
{
    Q_EMIT OnClick();
    // Trimming only decides between the two; the chosen text is opened as it stands.
    const QString target = IsBlank(m_url) ? text() : m_url;
    if (!IsBlank(target))
        Shell::Open(target);
}

void TUrlLabel::MouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        m_savedColor = FontColor();
        setFontColor(m_activeColor);
    }
}

void TUrlLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_clickPending = true;
    MouseDown(event->button());
    // Taken, so the release comes back here.
    event->accept();
}

void TUrlLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click lights the label up but makes no second click.
    MouseDown(event->button());
    event->accept();
}

void TUrlLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // A click is a press and a release of the left button both on the label; the target opens
    // before the colour comes back.
    const bool click = m_clickPending && rect().contains(event->position().toPoint());
    m_clickPending = false;
    if (click)
        RunHandler([this] { Click(); });
    setFontColor(m_savedColor);
    event->accept();
}

void TUrlLabel::contextMenuEvent(QContextMenuEvent* event)
{
    m_popupMenu->popup(event->globalPos());
    event->accept();
}

void TUrlLabel::CopyClick()
{
    QGuiApplication::clipboard()->setText(text());
}
