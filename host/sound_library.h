// The sound library under OpenAL and SDL (ALSA) reports every failed probe
// of a missing sound card on standard error through its default handler: a
// screenful at each start of a machine without one, before the game goes on
// silent (which our log says). Quiet_Sound_Library gives it a handler that
// passes its first complaint to our log and drops the rest. Call it once, on
// the main thread, before either deliverable opens its sound; a machine
// without the library is left as it is.
#pragma once

void Quiet_Sound_Library();
