/*
 * Keeps one process-wide host pointer, null until set and never deleted here.
 */
#include "entry/EntryHost.h"

namespace {
EntryHost* sEntryHost = nullptr;
} // namespace

EntryHost* GetEntryHost() {
    return sEntryHost;
}
void SetEntryHost(EntryHost* host) {
    sEntryHost = host;
}
