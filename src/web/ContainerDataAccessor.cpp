#include "web/ContainerDataAccessor.h"

#include "basekit/UniversalPath.h"
#include "dbcore/DBData.h"
#include "ovengine/OVFileUser.h"
#include "ovengine/OVWindowModel.h"
#include "platkit/XScrap.h"
#include "web/ContainerFileReference.h"
#include "win/WinShellExecute.h"

#include <string>
#include <vector>

using Quarn::DBData;
using Quarn::DBError;
using Quarn::QuadChar;

namespace {

constexpr QuadChar kPictureTypes[] = {QuadChar::kType_PNG, QuadChar::kType_JPEG, QuadChar::kType_GIFf};
constexpr int kShellShowNormal = 1;

bool IsPicture(const DBData& data) {
    if (data.GetDataType() != DBData::kTypeContainer) return false;
    for (QuadChar type : kPictureTypes)
        if (data.GetContainerType() == type) return true;
    return false;
}

bool IsReference(const DBData& data) {
    return data.GetDataType() == DBData::kTypeContainer &&
           data.GetContainerType() == QuadChar(ContainerFileReference::kReferenceType);
}

/// The path a reference names, as it is written after its prefix.
std::string ReferencedPath(const DBData& data) {
    const std::vector<uint8_t>& bytes = data.GetContainerBytes();
    std::string text(bytes.begin(), bytes.end());
    text = text.substr(0, text.find('\n'));
    const size_t colon = text.find(':');
    return colon == std::string::npos ? std::string() : text.substr(colon + 1);
}

Quarn::UniversalPath DatabaseFolder(Quarn::OVWindowModel& window) {
    return window.GetFileUser().GetPath().GetParent();
}

} // namespace

DBError ContainerDataAccessor::CopyToClipboard() const {
    if (IsPicture(mData)) {
        XScrap::ClearScrap();
        XScrap::PutScrap(mData.GetContainerType(), mData.GetContainerBytes());
        return DBError();
    }
    if (IsReference(mData)) {
        const std::string path = ReferencedPath(mData);
        if (path.empty()) return DBError(DBError::kInvalidRequest);
        XScrap::ClearScrap();
        XScrap::PutScrap(QuadChar::kType_FPth, std::vector<uint8_t>(path.begin(), path.end()));
        XScrap::PutText(Quarn::unistring::FromUTF8(path));
        return DBError();
    }
    return DBError(kNotMoved);
}

DBError ContainerDataAccessor::PasteFromClipboard(Quarn::OVWindowModel&, bool, const Quarn::DBFieldSpec&) {
    std::vector<uint8_t> bytes;
    for (QuadChar type : kPictureTypes) {
        if (!XScrap::GetScrap(type, bytes)) continue;
        mData.SetAsContainer(type, std::move(bytes));
        return DBError();
    }
    if (!XScrap::GetScrap(QuadChar::kType_FPth, bytes)) return DBError(kNotMoved);
    const std::string path(bytes.begin(), bytes.end());
    if (ContainerFileReference::IsRefusedPath(path)) return DBError(DBError::kInvalidRequest);
    const std::string reference = "file:" + path;
    mData.SetAsContainer(QuadChar(ContainerFileReference::kReferenceType),
                         std::vector<uint8_t>(reference.begin(), reference.end()));
    return DBError();
}

bool ContainerDataAccessor::IsOpenableFileReference(Quarn::OVWindowModel& window) const {
    Quarn::UniversalPath resolved;
    return IsReference(mData) &&
           !ContainerFileReference::Resolve(mData, DatabaseFolder(window), resolved).IsError();
}

DBError ContainerDataAccessor::OpenFileReference(Quarn::OVWindowModel& window) const {
    Quarn::UniversalPath resolved;
    if (DBError error = ContainerFileReference::Resolve(mData, DatabaseFolder(window), resolved);
        error.IsError())
        return error;
    const std::u16string file = Quarn::unistring::FromUTF8(resolved.GetPlatformFormat());
    const intptr_t result = ShellExecuteW(nullptr, u"open", file.c_str(), nullptr, nullptr, kShellShowNormal);
    constexpr intptr_t kShellSucceeded = 32;
    return result > kShellSucceeded ? DBError() : DBError(int32_t(result));
}
