// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/vezizovazi.h"
#include "common/AppError.h"
#include "common/SettingsLocation.h"
#include "components/PCSpk.h"
#include "components/ThdTimerClock.h"
#include "pages/alarm/AlarmFiles.h"
#include "pages/alarm/AlarmFolder.h"
#include "pages/alarm/AlarmPage.h"
#include "platform/Application.h"
#include "platform/ApplicationIcon.h"
#include "platform/DesktopNotifications.h"
#include "platform/DisplayStart.h"
#include "platform/ErrorBoundary.h"
#include "platform/FirstFrame.h"
#include "platform/ResumeWatcher.h"
#include "platform/SessionGuard.h"
#include "platform/SingleInstance.h"
#include "platform/Translations.h"
#include "platform/audio/SoundSystem.h"

#include <QDir>
#include <cstdio>
#include <optional>

namespace {

/// Where this start keeps its alarms, and the folder its one-instance lock is keyed on.
struct AlarmPlace
{
    /// The folder the files are looked for in: the working folder, or the user's data folder for
    /// a start in the home folder.
    QString folder;
    /// The working folder when the alarms stay there.
    QString working;
    QString home;
};

AlarmPlace chooseAlarmFolder()
{
    AlarmPlace place { {}, QDir::currentPath(), QDir::homePath() };
    const QString data
        = AlarmFolder::UserDataFolder(place.home, qEnvironmentVariable("XDG_DATA_HOME"));
    place.folder = AlarmFolder::Choose(place.working, place.home, data);
    // Made before the lock is keyed on it, so that every start sees the same folder under the
    // same name; whether it may be used is decided under the lock.
    if (place.folder != place.working)
        AlarmFiles::MakePrivateFolder(place.folder);
    return place;
}

/// Makes the data folder ready under the lock and enters it: the alarm files are named relative
/// to the working folder. Where the user's data folder cannot be used, the alarms stay in the
/// home folder, as they did before there was one, and standard error says why; the lock stays
/// keyed on the data folder, so that every start in the home folder is still one program.
void enterAlarmFolder(const AlarmPlace& place)
{
    if (place.folder == place.working)
        return;
    try {
        AlarmFolder::Prepare(place.folder, place.home);
        if (!QDir::setCurrent(place.folder))
            throw AppError(QStringLiteral("Cannot enter folder %1").arg(place.folder));
    } catch (const AppError& error) {
        std::fprintf(stderr, "zelvane: the alarms stay in %s: %s\n", qUtf8Printable(place.home),
            qUtf8Printable(QString(error.message()).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A desktop program with nowhere to show itself says so plainly, instead of Qt's abort.
    const DisplayChoice display = ChooseDisplay(ProcessEnvironment, HasPlatformOption(argc, argv));
    if (!display.found) {
        std::fprintf(stderr, "%s\n", NoDisplayMessage().toLocal8Bit().constData());
        return 1;
    }
    StartupArguments arguments(argc, argv, display.platform);
    std::optional<DisplayOpenGuard> openGuard(std::in_place, ProcessEnvironment);
    TApplication application(arguments.count(), arguments.values());
    openGuard.reset();
    // The texts in the language the environment asks for, before any window is made.
    Translations::Install(application, ProcessEnvironment,
        Translations::Folders(QCoreApplication::applicationDirPath()));
    // Links the windows to the desktop entry (its icon and name in the task bar).
    TApplication::setDesktopFileName(QStringLiteral(ZELVANE_APP_ID));
    // The hourglass for every window: the main window, the compact strip, the lap log and the
    // message boxes take the application's icon.
    TApplication::setWindowIcon(ApplicationIcon());
    TApplication::setTitle(QStringLiteral("Zelvane"));

    // One program per alarm folder: a second window's close would overwrite the first one's
    // alarms. A later start brings the running window forward instead. The lock is taken before
    // the data folder is prepared, so that only the first start copies an earlier version's files.
    const AlarmPlace alarmPlace = chooseAlarmFolder();
    SingleInstance instance(alarmPlace.folder);
    if (!instance.isFirst()) {
        if (!instance.lockFailure().isEmpty()) {
            std::fprintf(stderr,
                "zelvane: cannot make sure no other Zelvane uses the alarms of this folder: %s\n",
                qUtf8Printable(instance.lockFailure()));
            return 1;
        }
        if (instance.askFirstToComeForward(5000)) {
            std::fprintf(
                stderr, "zelvane: already running in this folder; its window comes forward\n");
            return 0;
        }
        std::fprintf(stderr, "zelvane: already running in this folder, and not answering\n");
        return 1;
    }
    enterAlarmFolder(alarmPlace);

    SoundSystem sound;
    // Without a sound server the default beep is the desktop's own, rung on the GUI thread.
    sound.setFallbackBeep([] {
        QMetaObject::invokeMethod(
            qApp, [] { QApplication::beep(); }, Qt::QueuedConnection);
    });
    const QString executableDir = QCoreApplication::applicationDirPath();
    // An installed program keeps its settings in the user's folder even when the user (root)
    // could write to the folder of installed programs.
    const bool installed = QDir(executableDir).canonicalPath()
        == QDir(QStringLiteral(ZELVANE_INSTALL_BINDIR)).canonicalPath();
    const QString settingsFile = SettingsLocation::settingsFileName(executableDir,
        !installed && SettingsLocation::directoryWritable(executableDir),
        SettingsLocation::userConfigHome());
    const FormEnvironment environment { systemTickSource(), steadyTimerClock(),
        sound.speakerPorts(), applicationMessagePump(),
        [&sound](std::int64_t steadyNs) { sound.MessageBeep(steadyNs); }, settingsFile, true };
    // The alerts as desktop notifications too; the alarm's actions act as its buttons. Made
    // before the main window, so that it outlives the window's use of it.
    DesktopNotifications notifications(
        QDBusConnection::sessionBus(), TApplication::Title(), QStringLiteral(ZELVANE_APP_ID));
    TForm1 form(environment);
    // From here on, log-off and SIGTERM, SIGHUP or SIGINT save what a close saves, then end.
    // Not earlier: a save in the middle of creation would write settings not yet read.
    SessionGuard sessionGuard([&form] {
        if (form.Settings && form.Created())
            form.FormClose();
        // Nobody is left to ask: the alarms that a run which could not read its files cannot
        // save are reported on standard error, with a failing status.
        const AlarmPage* alarms = form.alarmPage();
        if (alarms && alarms->Store.UnsavedChanges())
            throw AppError(alarms->Store.SaveRefusal());
    });
    form.setNotifications(&notifications);
    QObject::connect(&notifications, &DesktopNotifications::actionInvoked, &form,
        [&form](DesktopNotifications::Alert alert, const QString& key) {
            AlarmPage* alarms = form.alarmPage();
            if (alert == DesktopNotifications::Alert::Alarm && alarms)
                alarms->AlarmNotificationAction(key);
        });
    // An alarm that fell due while the machine slept rings on waking, not a tick later.
    ResumeWatcher resume(QDBusConnection::systemBus());
    QObject::connect(&resume, &ResumeWatcher::resumed, &form, [&form] {
        if (AlarmPage* alarms = form.alarmPage())
            RunHandler([alarms] { alarms->AlarmCheck(); });
    });
    QObject::connect(&instance, &SingleInstance::comeForwardRequested, &form, [&form] {
        form.show();
        form.BringForward();
    });
    form.show();
    // The pages not shown at start, the settings and the alarms come right after the window's
    // first frame.
    AfterFirstFrame(&form, [&form] { form.FinishCreation(); });
    return TApplication::exec();
}
