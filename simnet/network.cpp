#include "simnet/network.h"

Network_Class *Global_Network = nullptr;
