#include "app/SharingListener.h"

// The listener process is not part of this platform yet: sharing never starts.
bool StartSharingListener() {
    return false;
}
void StopSharingListener() {}
