/*
 * Keeps one borrowed pointer that is never deleted here, so its installer must clear it before the
 * object dies.
 */
#include "ui/dialogs/AppDocuments.h"

namespace {
AppDocuments* sDocuments = nullptr;
} // namespace

AppDocuments* GetAppDocuments() {
    return sDocuments;
}

void SetAppDocuments(AppDocuments* documents) {
    sDocuments = documents;
}

Quarn::OVSession* AppSession() {
    return sDocuments ? sDocuments->GetSession() : nullptr;
}
