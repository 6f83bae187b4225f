#pragma once
// Pacing and holding a replay: the live window, which hears the viewer's keys and Escape while
// the program hears only the journal.
#include "platform/Window.h"

namespace journal {

// The window procedure of a replay's live window: Escape and closing it end the replay, the
// viewer's keys go to the viewer; the program hears nothing of it.
bool ReplayLiveProcedure(void* context, const WindowEvent& event);

// The live queue's messages, dispatched to the live window; a quit ends the replay.
void DrainLiveQueue();

} // namespace journal
