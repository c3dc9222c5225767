#pragma once

#include "ovengine/LayoutObjectAttrs.h"

#include <memory>

namespace Quarn {
class DBFileUser;
class FieldLayoutObject;
class OVFileUser;
class PortalLayoutObject;
class SwapIStream;
class SwapOStream;
} // namespace Quarn

/// The attributes of a window's layout selection, which the window also uses
/// for new layout objects: one text and one paragraph style for every state,
/// and a default field and portal object for the field options and portal
/// settings. Kept per file in two records of the file's temporary store.
class TSelectionAttrs : public Quarn::TLayoutObjectAttrs {
public:
    TSelectionAttrs();
    TSelectionAttrs(const TSelectionAttrs& other);
    /// Copies the base record and the default objects; the kept styles stay.
    TSelectionAttrs& operator=(const TSelectionAttrs& other);
    ~TSelectionAttrs() override;

    Quarn::CharacterStyle GetTextStyle(Quarn::OVStyle::State state) const override;
    void SetTextStyle(const Quarn::CharacterStyle& style, Quarn::OVStyle::State state, bool keepOthers) override;
    Quarn::ParagraphStyle GetParaStyle(Quarn::OVStyle::State state) const override;
    void SetParaStyle(const Quarn::ParagraphStyle& style, Quarn::OVStyle::State state) override;
    void Init(Quarn::DBFileUser& file, int32_t font, int32_t size) override;

    Quarn::FieldLayoutObject& GetFieldObject() const { return *mFieldObject; }
    void SetFieldObject(std::unique_ptr<Quarn::FieldLayoutObject> object);
    Quarn::PortalLayoutObject& GetPortalObject() const { return *mPortalObject; }
    void SetPortalObject(std::unique_ptr<Quarn::PortalLayoutObject> object);

    /// The object flags a formatting run gives the selection: the sliding
    /// and printing flags, or the flags of the changed-flag mask.
    uint32_t GetObjectFlagValue() const { return mObjectFlagValue; }
    void SetObjectFlagValue(uint32_t value) { mObjectFlagValue = value; }
    uint32_t GetChangedFlagMask() const { return mChangedFlagMask; }
    void SetChangedFlagMask(uint32_t mask) { mChangedFlagMask = mask; }

    /// The main record (base record, field object, portal object) and the
    /// extended one (the field object's entry options).
    bool Write(Quarn::SwapOStream& main, Quarn::SwapOStream& extended);
    /// False when the main record is missing or damaged; the record is then
    /// partly overwritten. A missing extended record is no failure: the
    /// field's keyboard type becomes 1.
    bool Read(Quarn::SwapIStream& main, Quarn::SwapIStream& extended);
    /// The defaults of a file: the theme's text-box font and size, else the
    /// document font and size, and plain default objects.
    void InitForFile(Quarn::OVFileUser& file);

private:
    Quarn::CharacterStyle mTextStyle;
    Quarn::ParagraphStyle mParaStyle;
    std::unique_ptr<Quarn::FieldLayoutObject> mFieldObject;
    std::unique_ptr<Quarn::PortalLayoutObject> mPortalObject;
    uint32_t mObjectFlagValue{0};
    uint32_t mChangedFlagMask{0};
};

/// The persisted defaults for new objects in the file's temporary store.
/// False when the records are missing or damaged (the record is then partly
/// overwritten), or when the store cannot be written.
bool ReadDefaultObjectAttrs(Quarn::DBFileUser& file, TSelectionAttrs& attrs);
bool WriteDefaultObjectAttrs(Quarn::DBFileUser& file, TSelectionAttrs& attrs);
/// Whether both records are in the store.
bool HasStoredDefaultObjectAttrs(Quarn::DBFileUser& file);
