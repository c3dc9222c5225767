#include "app/StartupFiles.h"

#include "app/COVProApp.h"

// Files cannot be opened yet: with nothing open, the main loop ends the program.
void OpenStartupFiles(int) {}

void OpenNextQueuedFile() {
    COVProApp* app = COVProApp::GetApp();
    Quarn::Mutex::Locker lock(app->mDeferredOpensMutex);
    if (!app->mDeferredOpens.empty()) app->mDeferredOpens.erase(app->mDeferredOpens.begin());
}

bool QueueFileToOpen(const Quarn::UniversalPath& path) {
    COVProApp* app = COVProApp::GetApp();
    Quarn::Mutex::Locker lock(app->mDeferredOpensMutex);
    app->mDeferredOpens.push_back(path);
    return true;
}

size_t COVProApp::GetQueuedFileCount() const {
    Quarn::Mutex::Locker lock(mDeferredOpensMutex);
    return mDeferredOpens.size();
}
