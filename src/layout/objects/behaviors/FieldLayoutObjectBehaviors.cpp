#include "layout/objects/behaviors/FieldLayoutObjectBehaviors.h"

#include "layout/objects/LayoutObjectView.h"
#include "layout/render/LayoutView.h"
#include "ovengine/LayoutObject.h"

FieldRepetitions FieldRepetitions::Of(const Quarn::LayoutObject* object) {
    if (!object || object->GetType() != Quarn::LayoutObject::kFieldObject) return {};
    return {object->GetFirstRepetition(), object->GetRepetitionsShown()};
}

BrowseFieldLayoutObjectBehavior::BrowseFieldLayoutObjectBehavior(LayoutObjectView* view, DSDocWindow* window,
                                                                 const Quarn::LayoutObject* object,
                                                                 int16_t repetition, bool emptyTableCell)
    : BrowseLayoutObjectBehavior(view, window, object), mRepetition(repetition),
      mEmptyTableCell(emptyTableCell ? 1 : 0) {}

FieldRepetitions BrowseFieldLayoutObjectBehavior::Repetitions() const {
    return FieldRepetitions::Of(const_cast<BrowseFieldLayoutObjectBehavior*>(this)->GetLayoutObject());
}

bool BrowseFieldLayoutObjectBehavior::IsRepeating() const {
    return Repetitions().IsRepeating();
}

bool BrowseFieldLayoutObjectBehavior::AreRepetitionsHorizontal() const {
    return Repetitions().AreHorizontal();
}

bool BrowseFieldLayoutObjectBehavior::IsFirstRepetition() const {
    return Repetitions().IsFirst(mRepetition);
}

bool BrowseFieldLayoutObjectBehavior::IsLastRepetition() const {
    return Repetitions().IsLast(mRepetition);
}

namespace {
FieldRepetitions RepetitionsOf(const DesignFieldLayoutObjectBehavior& behavior) {
    return FieldRepetitions::Of(const_cast<DesignFieldLayoutObjectBehavior&>(behavior).GetLayoutObject());
}
} // namespace

bool DesignFieldLayoutObjectBehavior::IsRepeating() const {
    return RepetitionsOf(*this).IsRepeating();
}

bool DesignFieldLayoutObjectBehavior::AreRepetitionsHorizontal() const {
    return RepetitionsOf(*this).AreHorizontal();
}

bool DesignFieldLayoutObjectBehavior::IsFirstRepetition() const {
    return RepetitionsOf(*this).IsFirst(mRepetition);
}

bool DesignFieldLayoutObjectBehavior::IsLastRepetition() const {
    return RepetitionsOf(*this).IsLast(mRepetition);
}

LayoutObjectView* DesignFieldLayoutObjectBehavior::FindObjectView() {
    const Quarn::LayoutObject* object = GetLayoutObject();
    LayoutView* layoutView = GetOriginalView() ? FindEnclosingLayoutView(GetOriginalView()) : nullptr;
    if (!object || !layoutView) return nullptr;
    return layoutView->FindViewForObjectKey(GetObjectKey(), object->GetFirstRepetition(), false);
}
