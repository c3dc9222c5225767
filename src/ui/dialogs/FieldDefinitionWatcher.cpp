/*
 * Holds one pointer to the current watcher without owning it and passes change notices straight
 * on, so a watcher must be cleared here before it is destroyed.
 */
#include "ui/dialogs/FieldDefinitionWatcher.h"

namespace {
FieldDefinitionWatcher* sFieldDefinitionWatcher = nullptr;
} // namespace

void SetFieldDefinitionWatcher(FieldDefinitionWatcher* watcher) {
    sFieldDefinitionWatcher = watcher;
}

FieldDefinitionWatcher* GetFieldDefinitionWatcher() {
    return sFieldDefinitionWatcher;
}

void NotifyFieldDefinitionsChanged(bool all, const std::vector<Quarn::unistring>& fields) {
    if (sFieldDefinitionWatcher) sFieldDefinitionWatcher->FieldDefinitionsChanged(all, fields);
}
