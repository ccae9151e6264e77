// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/DisplayStart.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

// Picks a Qt platform from the environment, builds the argument list that carries it, and reports
// a display that could not be opened. ChooseDisplay works on a lookup function and yields a
// platform list, which StartupArguments places ahead of the user's own arguments. DisplayOpenGuard
// swaps in holdMessage as Qt's message handler; the two share the previous handler, the held
// messages and the prepared failure text under one mutex. The guard's end restores the handler and
// replays what was held.
QByteArray ProcessEnvironment(const char* name)
{
    return qgetenv(name);
}

DisplayChoice ChooseDisplay(const EnvironmentLookup& environment, bool platformOnCommandLine)
{
    if (platformOnCommandLine || !environment("QT_QPA_PLATFORM").isEmpty())
        return {};
    const bool x11 = !environment("DISPLAY").isEmpty();
    // WAYLAND_SOCKET is a connection a compositor hands to a client it starts itself.
    const bool wayland
        = !environment("WAYLAND_DISPLAY").isEmpty() || !environment("WAYLAND_SOCKET").isEmpty();
    if (!x11 && !wayland)
        return { false, {} };
    // With DISPLAY and WAYLAND_DISPLAY both set the list is xcb;wayland, which Qt tries from left
    // to right; DISPLAY alone in a session of type wayland gives the same list.
    if (x11 && (wayland || environment("XDG_SESSION_TYPE") == "wayland"))
        return { true, QByteArrayLiteral("xcb;wayland") };
    if (wayland && !x11)
        return { true, QByteArrayLiteral("wayland") };
    return {};
}

bool HasPlatformOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

QString NoDisplayMessage()
{
    return QStringLiteral("zelvane: no display found: neither DISPLAY nor WAYLAND_DISPLAY is set. "
                          "Zelvane is a desktop program; start it in a graphical session.");
}

// m_values holds pointers into this object's own byte arrays and into argv, so both must outlive
// its use. With argc 2 and a platform, count() is 4 and a fifth, null entry ends the list.
StartupArguments::StartupArguments(int argc, char** argv, const QByteArray& platform)
    : m_platform(platform)
{
    m_values.push_back(argv[0]);
    if (!m_platform.isEmpty()) {
        m_values.push_back(m_platformOption.data());
        m_values.push_back(m_platform.data());
    }
    for (int i = 1; i < argc; ++i)
        m_values.push_back(argv[i]);
    m_count = static_cast<int>(m_values.size());
    m_values.push_back(nullptr);
}

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::mutex guardMutex;
QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> heldMessages;
QByteArray failureText;

QByteArray describe(const EnvironmentLookup& environment, const char* name)
{
    const QByteArray value = environment(name);
    return QByteArray(name) + '=' + (value.isEmpty() ? QByteArrayLiteral("unset") : value);
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::lock_guard lock(guardMutex);
    // Qt's last word when no display platform could be started.
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
        std::fputs(failureText.constData(), stderr);
        for (const HeldMessage& message : heldMessages) {
            const QByteArray line = message.text.toLocal8Bit();
            if (message.category == "default")
                std::fprintf(stderr, "  %s\n", line.constData());
            else
                std::fprintf(stderr, "  %s: %s\n", message.category.constData(), line.constData());
        }
        std::fflush(stderr);
        // _Exit runs no destructors and need not flush streams, hence the flush before it.
        std::_Exit(1);
    }
    if (type == QtFatalMsg) {
        previousHandler(type, context, text);
        return;
    }
    // The category is copied because the replay comes after this call has returned; a null one
    // becomes default.
    heldMessages.push_back(
        { type, QByteArray(context.category ? context.category : "default"), text });
}

} // namespace

DisplayOpenGuard::DisplayOpenGuard(const EnvironmentLookup& environment)
{
    std::lock_guard lock(guardMutex);
    failureText = "zelvane: no display found: could not open a display ("
        + describe(environment, "DISPLAY") + ", " + describe(environment, "WAYLAND_DISPLAY") + ", "
        + describe(environment, "QT_QPA_PLATFORM") + ").\n";
    heldMessages.clear();
    previousHandler = qInstallMessageHandler(holdMessage);
}

DisplayOpenGuard::~DisplayOpenGuard()
{
    std::vector<HeldMessage> messages;
    {
        std::lock_guard lock(guardMutex);
        qInstallMessageHandler(previousHandler);
        messages.swap(heldMessages);
    }
    // The previous handler is back by now, so the replay reaches it instead of being held again.
    for (const HeldMessage& message : messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}
