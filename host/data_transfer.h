// DataTransfer: the one block through which the shell and the simulation
// talk. The host owns it for the whole run and hands the same pointer to
// shell_main and sim_main. Both deliverables include this header.
//
// Layout: a 4096-byte path (the host writes its data directory there), the
// shell's state from byte 4096, the simulation's instructions from byte
// 4320. The two deliverables give the byte areas their fields.
#pragma once

#include <cstddef>

enum {
    DATA_TRANSFER_PATH_SIZE = 4096,
    SHELL_DATA_OFFSET = 4096,
    SHELL_DATA_SIZE = 224,
    SIM_DATA_OFFSET = 4320,
    SIM_DATA_SIZE = 8192,   // the shell needs at least 6200 bytes
};

struct DataTransfer {
    char Path[DATA_TRANSFER_PATH_SIZE];
    unsigned char Shell_Data[SHELL_DATA_SIZE];
    unsigned char Sim_Data[SIM_DATA_SIZE];
};

static_assert(offsetof(DataTransfer, Shell_Data) == SHELL_DATA_OFFSET, "ShellData offset");
static_assert(offsetof(DataTransfer, Sim_Data) == SIM_DATA_OFFSET, "SimData offset");

// The host's command-line buffer that shell_main fills for sim_main.
enum { HOST_COMMAND_LINE_SIZE = 256 };

// The entry points of the two deliverables.
extern "C" {
typedef int (*Deliverable_Entry)(char *cmdline, DataTransfer *transfer);
}
