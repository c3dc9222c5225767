#include "app/FileAssociation.h"

// The registry keys of the product and of the file type come with their own work;
// the start-up goes on without them.
void ProductPreferenceKey::EnsureFontSmoothingDefault(const Quarn::unistring&) {}
bool FileAssociationRegistrar::Register(const Quarn::unistring&) {
    return false;
}
