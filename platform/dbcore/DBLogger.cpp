/*
 * Appends events to a text log, each as local time, print name and text with tabs between them.
 * Log fetches and fills the text, then hands it to LogText, which writes the line. Lines may stay
 * in the stream's buffer until Flush.
 */
#include "dbcore/DBLogger.h"

#include "dbcore/DBResource.h"

#include <ctime>

namespace Quarn {

DBLogger::DBLogger(const UniversalPath& path)
    : mPath(path), mOut(path.GetPlatformFormat(), std::ios::app | std::ios::binary) {}

UniversalPath DBLogger::LogPathIn(const UniversalPath& folder) {
    unistring name = DBResource::GetResourceString(kTextGroup, 0);
    // Without the texts the log still has a name.
    if (name.empty()) name = u"Recovery Log.txt";
    return folder.Append(name);
}

void DBLogger::Log(int32_t group, int32_t id, const std::vector<unistring>& params) {
    unistring text = DBResource::GetResourceString(group, id);
    // A missing text still leaves a trace: id 7 becomes "(7) ^1 ^2 ^3", with places for three
    // parameters.
    if (text.empty()) text = u"(" + unistring::FromUTF8(std::to_string(id)) + u") ^1 ^2 ^3";
    DBResource::SetParamText(text, params);
    LogText(text);
}

void DBLogger::LogText(const unistring& text) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    mOut << stamp << '\t' << mPrintName.ToUTF8() << '\t' << text.ToUTF8() << '\n';
}

void DBLogger::Flush() {
    mOut.flush();
}

} // namespace Quarn
