#include "app/vezizovazi.h"
#include "components/PCSpk.h"
#include "components/ThdTimerClock.h"
#include "pages/stopwatch/UnitSWLog.h"
#include "platform/Application.h"
#include "platform/audio/SoundSystem.h"

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    TApplication::setTitle(QStringLiteral("Zelvane"));

    SoundSystem sound;
    // Without a sound server the default beep is the desktop's own.
    sound.setFallbackBeep([] { QApplication::beep(); });
    const FormEnvironment environment { systemTickSource(), steadyTimerClock(),
        sound.speakerPorts(), applicationMessagePump(), [&sound](std::int64_t steadyNs) {
            sound.MessageBeep(steadyNs);
        } };
    TForm1 form(environment);
    // The lap log window comes after the main window, hidden, and goes before it.
    TFormSWLog formSWLog(form.LapLog, &form);
    form.show();
    return TApplication::exec();
}
