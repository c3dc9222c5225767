#pragma once

#include "layout/objects/behaviors/BrowseLayoutObjectBehavior.h"
#include "layout/objects/behaviors/DesignLayoutObjectBehavior.h"

/// How a field object lays out its repetitions: the count's absolute value
/// is how many are shown, a negative count lays them out across.
struct FieldRepetitions {
    int16_t first{1};
    int16_t count{1};

    static FieldRepetitions Of(const Quarn::LayoutObject* object);
    bool IsRepeating() const { return Shown() > 1; }
    bool AreHorizontal() const { return count < 0; }
    bool IsFirst(int16_t repetition) const { return repetition == first; }
    bool IsLast(int16_t repetition) const { return Shown() + first == repetition + 1; }
    int32_t Shown() const { return count < 0 ? -int32_t(count) : count; }
};

/// The common part of the field behaviours: the repetition the view shows.
class BrowseFieldLayoutObjectBehavior : public BrowseLayoutObjectBehavior {
public:
    BrowseFieldLayoutObjectBehavior(LayoutObjectView* view, DSDocWindow* window,
                                    const Quarn::LayoutObject* object, int16_t repetition,
                                    bool emptyTableCell = false);

    int16_t GetRepetition() const override { return mRepetition; }
    bool IsRepeating() const override;
    bool AreRepetitionsHorizontal() const override;
    bool IsFirstRepetition() const override;
    bool IsLastRepetition() const override;
    bool IsEmptyTableCell() const override { return mEmptyTableCell != 0; }

    bool ClosesDropDownOnClick() const { return mCloseDropDownOnClick != 0; }

private:
    FieldRepetitions Repetitions() const;

    int16_t mRepetition{1};
    uint8_t mCloseDropDownOnClick{1};
    uint8_t mEmptyTableCell{0};
};

/// Text-like fields and check-box and radio-button sets in browse and find mode.
class ProBrowseFieldLayoutObjectBehavior : public BrowseFieldLayoutObjectBehavior {
public:
    ProBrowseFieldLayoutObjectBehavior(LayoutObjectView* view, DSDocWindow* window,
                                       const Quarn::LayoutObject* object, int16_t repetition,
                                       bool forceFieldText)
        : BrowseFieldLayoutObjectBehavior(view, window, object, repetition), mForceFieldText(forceFieldText) {
    }

    bool ForcesFieldText() const { return mForceFieldText; }

private:
    bool mForceFieldText{false};
};

class BrowseContainerFieldLayoutObjectBehavior : public BrowseFieldLayoutObjectBehavior {
public:
    using BrowseFieldLayoutObjectBehavior::BrowseFieldLayoutObjectBehavior;
};

/// Container fields and graphic objects in browse and find mode.
class ContainerBrowseLayoutObjectBehavior : public BrowseContainerFieldLayoutObjectBehavior {
public:
    using BrowseContainerFieldLayoutObjectBehavior::BrowseContainerFieldLayoutObjectBehavior;
};

/// Interactive containers, web viewers and charts in browse and find mode.
class ExternalBrowseLayoutObjectBehavior : public BrowseLayoutObjectBehavior {
public:
    ExternalBrowseLayoutObjectBehavior(LayoutObjectView* view, DSDocWindow* window,
                                       const Quarn::LayoutObject* object, int16_t repetition)
        : BrowseLayoutObjectBehavior(view, window, object), mRepetition(repetition) {}

    int16_t GetRepetition() const override { return mRepetition; }

private:
    int16_t mRepetition{1};
};

/// Every field in layout mode.
class DesignFieldLayoutObjectBehavior : public DesignLayoutObjectBehavior {
public:
    DesignFieldLayoutObjectBehavior(LayoutObjectView* view, DSDocWindow* window,
                                    const Quarn::LayoutObject* object, int16_t repetition)
        : DesignLayoutObjectBehavior(view, window, object), mRepetition(repetition) {}

    int16_t GetRepetition() const override { return mRepetition; }
    bool IsRepeating() const override;
    bool AreRepetitionsHorizontal() const override;
    bool IsFirstRepetition() const override;
    bool IsLastRepetition() const override;
    LayoutObjectView* FindObjectView() override;

private:
    int16_t mRepetition{1};
};
