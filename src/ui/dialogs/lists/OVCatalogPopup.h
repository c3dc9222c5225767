#pragma once

#include "dbcore/DBCatalog.h"
#include "dbcore/KTKey.h"

#include <memory>

class COVPopupCtl;
class XMenu;

/// A pop-up of a catalog's members in the catalog's default ordering, on a
/// dialog's drop-down item. Items count from 1; members follow the items
/// placed above them. A lookup finds the catalog changed since the items were
/// made and makes them again.
class OVCatalogPopup {
public:
    explicit OVCatalogPopup(COVPopupCtl& control, int32_t ordering = Quarn::DBCatalog::kOrderByCreation);
    virtual ~OVCatalogPopup();
    OVCatalogPopup(const OVCatalogPopup&) = delete;
    OVCatalogPopup& operator=(const OVCatalogPopup&) = delete;

    virtual void SetCatalog(Quarn::DBCatalog& catalog);
    Quarn::DBCatalog* GetCatalog() const { return mCatalog; }
    int32_t GetOrdering() const { return mOrdering; }
    /// The selected member's key; false with no member selected.
    virtual bool GetSelectedKey(Quarn::KTSerialKey<9>& key);
    /// Selects the member; a key the catalog does not list selects nothing.
    virtual void SelectKey(const Quarn::KTAbstractKey& key);
    virtual void Refill();
    /// Items above the first member.
    int32_t GetFirstMemberPosition() const { return mFirstMember; }

    COVPopupCtl& GetControl() const { return mControl; }

protected:
    virtual void Fill(XMenu& menu);

private:
    COVPopupCtl& mControl;
    Quarn::DBCatalog* mCatalog{nullptr};
    Quarn::KTSerialKey<9> mModCount;
    int32_t mOrdering;
    int32_t mFirstMember{0};
};
