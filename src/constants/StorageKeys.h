#pragma once

#include "dbcore/KTKey.h"

/// Where a window's default new-object attributes are kept in the file's
/// temporary store: KStatus, KProfile.
extern const Quarn::KTKey<4> kDefaultObjectAttrsKeyPath;
/// The same for the extended attribute record: KStatus, KProfileExtended, KOne.
extern const Quarn::KTKey<6> kDefaultObjectAttrsExtKeyPath;
/// Below KStatus, KClientUserData: the recent finds.
extern const Quarn::KTKey<2> kRecentFindsKey;
/// The root of the layout snapshots in the temporary store.
extern const Quarn::KTKey<2> kLayoutSnapshotKey;
/// The automatic layout update after schema changes.
extern const Quarn::KTKey<2> kLayoutUpdateKey;
