// Start and release of the host's socket library.
#include "platform/SocketLayer.h"

namespace {
int startupError = 0;
}

int socketLayerStartup()
{
    return startupError;
}

void socketLayerCleanup() {}

void setSocketLayerStartupErrorForTesting(int code)
{
    startupError = code;
}
