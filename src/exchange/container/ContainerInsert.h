#pragma once

#include "dbcore/DBError.h"

namespace Quarn {
class OVWindowModel;
}

/// Insert > Picture… and Insert > File…: the user chooses a file, which is
/// embedded into the active container field (a picture as a picture; one the
/// picture library cannot read is reported and stored as a file). The change
/// is saved when the field is left. Storing only a reference is not offered.
namespace ContainerInsert {

/// The insert commands' error when no container field is active.
constexpr int32_t kNoContainerActive = 3;

Quarn::DBError InsertPicture(Quarn::OVWindowModel& window);
Quarn::DBError InsertFileIntoContainer(Quarn::OVWindowModel& window);

} // namespace ContainerInsert
