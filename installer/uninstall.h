// The uninstall log of the front end. This system keeps none: each call only
// announces on standard error that it is not implemented. Any thread.
#pragma once

extern "C" {
int uninstall_open(void);
int uninstall_append(void);
int uninstall_close(void);
}
