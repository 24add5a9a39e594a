// The simulation's readers of small text files the player may edit: the
// network game's numbered message files ("netmsg.txt" and its kin) and the
// layouts of the tactical map's and pause menu's controls. The files our
// tools put in the data tree are the seeds.
#include <cstdio>
#include <string>
#include <vector>

#include "cockpit/interface.h"
#include "simnet/network.h"
#include "tests/fuzz/fuzz_driver.h"
#include "tests/fuzz/sim/sim_workspace.h"
#include "util/fileio.h"

namespace {

std::vector<Fuzz_Bytes> Message_Seeds()
{
    return {Sim_Data_File("objects/netmsg.txt"), Sim_Data_File("objects/taunts.txt"),
            Sim_Data_File("objects/netsquad.txt")};
}

// Read by name from the workspace, as the network game reads its files
// without a configuration; every message is then formatted as a console
// line is.
void Read_Messages(const Fuzz_Bytes &input)
{
    Sim_Workspace();
    Set_Path("");
    if (!Fuzz_Write_File(Sim_Workspace() + "/case_msg.txt", input))
        return;
    Network_Messages_Class *messages = new Network_Messages_Class("case_msg.txt");
    for (int n = -1; n <= messages->GetCount(); ++n)
        if (const char *text = messages->GetMessage(n))
            Network_Messages_Class::Format(text, "Player", "7");
    messages->Release();
}

std::vector<Fuzz_Bytes> Layout_Seeds()
{
    return {Sim_Data_File("text/tactmap.txt"), Sim_Data_File("text/pausemode.txt"),
            Sim_Data_File("text/mptactmap.txt")};
}

// Every control of the file is read and given back, as a menu reads its
// layout when it opens.
void Read_Layout(const Fuzz_Bytes &input)
{
    Sim_Workspace();
    FILE *file = fmemopen(const_cast<uint8_t *>(input.data()), input.size(), "rb");
    if (!file)
        return;
    std::vector<Base_Interface_Class *> controls;
    Read_Interface_Controls(file, [&controls](Base_Interface_Class *control) { controls.push_back(control); });
    fclose(file);
    for (Base_Interface_Class *control : controls) {
        control->GetText();
        control->Release();
    }
}

}  // namespace

MT7_FUZZ_TARGET(network_messages, Message_Seeds, Read_Messages);
MT7_FUZZ_TARGET(control_layout, Layout_Seeds, Read_Layout);
