#pragma once

#include "ovengine/OVFileUser.h"

/// The shared client tier's file user, over the engine's: the program's per-file
/// object derives from it.
class DSFileUser : public Quarn::OVFileUser {
public:
    DSFileUser(Quarn::OVSession& session, Quarn::DBFile& file, Quarn::KTFile& storage)
        : Quarn::OVFileUser(session, file, storage) {}
};
