#include "constants/StorageKeys.h"

#include "dbcore/KTKeyConstants.h"

// Built at compile time, so every static initialiser of the program already
// finds them finished.
constinit const Quarn::KTKey<4> kDefaultObjectAttrsKeyPath =
    Quarn::KTAbstractKey::Concat<4>(Quarn::KStatus, Quarn::KProfile);
constinit const Quarn::KTKey<6> kDefaultObjectAttrsExtKeyPath =
    Quarn::KTAbstractKey::Concat<6>(Quarn::KStatus, Quarn::KProfileExtended, Quarn::KOne);
constinit const Quarn::KTKey<2> kRecentFindsKey{uint8_t{16}};
constinit const Quarn::KTKey<2> kLayoutSnapshotKey{uint8_t{62}};
constinit const Quarn::KTKey<2> kLayoutUpdateKey{uint8_t{251}};
