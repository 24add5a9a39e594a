// The two debug-output calls of the foundation: Debug, the item cache's debug
// channel, which swallows its messages, and ErrMsg, which beeps and shows an
// error box through the host. Any thread may call.
#pragma once

void Debug(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Formats at most 255 characters, shows them captioned "Error" and returns
// the box's answer.
int ErrMsg(const char *format, ...) __attribute__((format(printf, 1, 2)));
