#pragma once

// Who learns that field definitions changed. The dialogs that change them
// stand below the windows that list fields with their values (the Data
// Viewer), so such a window registers itself here.

#include "basekit/unistring.h"

#include <vector>

class FieldDefinitionWatcher {
public:
    /// With `all` every field may have changed; else the fields named (as
    /// the field catalog names them) did.
    virtual void FieldDefinitionsChanged(bool all, const std::vector<Quarn::unistring>& fields) = 0;

protected:
    ~FieldDefinitionWatcher() = default;
};

/// One watcher at a time; null takes it away.
void SetFieldDefinitionWatcher(FieldDefinitionWatcher* watcher);
FieldDefinitionWatcher* GetFieldDefinitionWatcher();
/// Tells the watcher, when there is one.
void NotifyFieldDefinitionsChanged(bool all, const std::vector<Quarn::unistring>& fields);
