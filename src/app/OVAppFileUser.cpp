#include "app/OVAppFileUser.h"

OVAppFileUser::OVAppFileUser(Quarn::OVSession& session, Quarn::DBFile& file, Quarn::KTFile& storage,
                             bool explicitOpen)
    : DSFileUser(session, file, storage), mExplicitOpen(explicitOpen) {}
