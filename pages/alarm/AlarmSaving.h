// SPDX-FileCopyrightText: the Zelvane authors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "pages/alarm/AlarmStore.h"
#include "platform/ErrorBoundary.h"

/// Runs one handler of the Alarm page inside the error boundary and then, if the handler changed
/// the alarm store (an alarm set, deleted, acknowledged or snoozed), hands the alarms to the
/// store's saver, so that a crash, a power cut or a kill later loses no alarm. The save comes
/// after all of the handler's own steps and changes none of them, and the handler does not wait
/// for the disk: a save that fails is shown in a box of its own once no handler runs. GUI thread
/// only.
template<typename Handler> void RunAndSaveAlarms(AlarmStore& store, Handler&& handler)
{
    const std::uint64_t before = store.ChangeCount();
    // A handler stopped by an error may have changed the store before it stopped: that change is
    // what the list shows now, so it is saved too.
    RunHandler(handler);
    if (store.ChangeCount() != before)
        RunHandler([&store] { store.SaveInBackground(); });
}
