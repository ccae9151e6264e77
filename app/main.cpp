#include "app/vezizovazi.h"
#include "common/SettingsLocation.h"
#include "components/PCSpk.h"
#include "components/ThdTimerClock.h"
#include "platform/Application.h"
#include "platform/audio/SoundSystem.h"

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    TApplication::setTitle(QStringLiteral("Zelvane"));

    SoundSystem sound;
    // Without a sound server the default beep is the desktop's own.
    sound.setFallbackBeep([] { QApplication::beep(); });
    const QString executableDir = QCoreApplication::applicationDirPath();
    const QString settingsFile = SettingsLocation::settingsFileName(executableDir,
        SettingsLocation::directoryWritable(executableDir), SettingsLocation::userConfigHome());
    const FormEnvironment environment { systemTickSource(), steadyTimerClock(),
        sound.speakerPorts(), applicationMessagePump(),
        [&sound](std::int64_t steadyNs) { sound.MessageBeep(steadyNs); }, settingsFile };
    TForm1 form(environment);
    form.show();
    return TApplication::exec();
}
